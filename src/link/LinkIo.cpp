#include "LinkIo.h"

#include "FrameCodec.h"
#include "InFlight.h"
#include "TcpClientTransport.h"

namespace qzm {

namespace {

// No answer of the devices is longer than a serial chunk; anything longer is set aside unread.
constexpr int kLongestAnswer = 4096;
// What the debug display shows of received bytes: every answer whole, and only the start of
// anything longer, so a flood of large datagrams cannot swamp the window.
constexpr int kShownBytes = 64;

QString ShownBytes(const QByteArray& bytes) {
  if (bytes.size() <= kShownBytes) return StrToHexStr(bytes);
  return StrToHexStr(bytes.left(kShownBytes)) + QStringLiteral(" ...(%1 bytes)").arg(bytes.size());
}

}  // namespace

void LinkIo::Send(const Command& command, InFlight& flight) {
  flight_ = &flight;
  ++silentSends_;
  write(command);
}

void LinkIo::SendRaw(const Command& command) {
  write(command);
}

void LinkIo::write(const Command& command) {
  sent_ = command;
  if (!ctx_.transport) return;
  const Written written = ctx_.transport->Write(command.Frame());
  if (!ctx_.st.showCom || !ctx_.st.showText || written.copies == 0) return;
  const QString line =
      written.tag + QLatin1Char('[') + StrToHexStr(written.bytes) + QStringLiteral("]  ");
  for (int n = 0; n < written.copies; ++n) ctx_.ui.control.AddDebugLog(line, true);
}

// A late answer to an earlier command, another inverter's or another modem's answer answers
// nothing in flight: it is shown and set aside, and costs the command no try. (The serial
// transport sets such bytes aside itself, as they arrive.)
bool LinkIo::stray(const QByteArray& frame) const {
  constexpr int kPrefix = 3;
  return ctx_.Networked() && frame.size() > kPrefix &&
         !CanStartAnswer(frame.mid(kPrefix), sent_.Frame());
}

void LinkIo::OnReceived(const QByteArray& bytes) {
  silentSends_ = 0;
  if (bytes.size() > kLongestAnswer || stray(bytes)) {
    OnDiscarded(bytes);
    return;
  }
  accept(bytes, false);
}

void LinkIo::OnDiscarded(const QByteArray& bytes) {
  if (ctx_.st.showCom && ctx_.st.showText)
    ctx_.ui.control.AddDebugLog(ShownBytes(bytes) + QLatin1Char(' '), false);
}

void LinkIo::FetchTcpAnswer() {
  if (ctx_.shared.iProtocol != ProtoTcpClient || !tcpClient_ || ctx_.transport != tcpClient_)
    return;
  const std::optional<QByteArray> frame = tcpClient_->TakeHandedOver();
  if (!frame) return;
  silentSends_ = 0;
  if (stray(*frame)) {
    OnDiscarded(*frame);
    return;
  }
  accept(frame->left(sent_.AnswerLength()), true);
}

void LinkIo::accept(const QByteArray& bytes, bool shortenedTcp) {
  if (ctx_.st.showCom && ctx_.st.showText)
    ctx_.ui.control.AddDebugLog(
        shortenedTcp ? ShownBytes(bytes) : ShownBytes(bytes) + QLatin1Char(' '), false);
  // Before the first request there is nothing to answer.
  if (!flight_) return;
  if (IsValidAnswer(bytes)) {
    const bool network = ctx_.Networked();
    flight_->Receive(Answer::Parse(network ? bytes.mid(kNetPrefixBytes) : bytes, network));
  } else {
    flight_->KeepWaiting();
  }
}

}  // namespace qzm
