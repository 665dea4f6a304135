#include "Command.h"

#include "FrameCodec.h"

namespace qzm {

namespace {

QString Digits(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex().toUpper());
}

}  // namespace

int Command::AnswerLength() const {
  return ExpectedAnswerLength(Code());
}

QString Command::Modem() const {
  return Digits(frame_.mid(1, 4));
}

QString Command::Inverter() const {
  return Digits(frame_.mid(5, 2));
}

QString Command::CodeText() const {
  return Digits(frame_.left(1));
}

QString Command::Text() const {
  return StrToHexStr(frame_);
}

}  // namespace qzm
