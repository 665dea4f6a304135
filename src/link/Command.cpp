/*
 * Works out the readable fields and the answer length from the frame on each call, so they cannot
 * disagree with it.
 */
#include "Command.h"

#include "FrameCodec.h"

namespace qzm {

int Command::AnswerLength() const {
  return ExpectedAnswerLength(Code());
}

QString Command::Modem() const {
  return HexDigits(frame_.mid(1, 4));
}

QString Command::Inverter() const {
  return HexDigits(frame_.mid(5, 2));
}

QString Command::CodeText() const {
  return HexDigits(frame_.left(1));
}

QString Command::Text() const {
  return StrToHexStr(frame_);
}

}  // namespace qzm
