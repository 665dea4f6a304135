#include "Simulator.h"

#include "core/Frame.h"

#include <QTime>
#include <QTimer>

namespace zelsim {

Simulator::Simulator(const SimOptions& options, Device& device, Transport& transport,
                     QObject* parent)
    : QObject(parent), o_(options), device_(device), transport_(transport) {
  connect(&transport_, &Transport::FrameReceived, this, &Simulator::OnFrame);
}

bool Simulator::OpenLogs(QString* error) {
  for (auto [file, path] : {std::pair{&frameLog_, o_.frameLog}, {&valuesLog_, o_.valuesLog}}) {
    if (path.isEmpty()) continue;
    file->setFileName(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      *error = QStringLiteral("%1: %2").arg(path, file->errorString());
      return false;
    }
  }
  return true;
}

void Simulator::Line(QFile& file, const QString& text) {
  if (!file.isOpen()) return;
  file.write(text.toUtf8() + '\n');
  file.flush();
}

double Simulator::MinuteOfDay() const {
  const QTime t = o_.sunTime ? *o_.sunTime : QTime::currentTime();
  return t.msecsSinceStartOfDay() / 60000.0;
}

void Simulator::OnFrame(const QByteArray& frame) {
  Line(frameLog_, CommandText(frame));
  ++framesReceived_;
  Job job;
  if (std::optional<Answer> a = device_.Handle(frame, MinuteOfDay())) {
    if (!a->valuesLine.isEmpty()) Line(valuesLog_, a->valuesLine);
    job.bytes = a->bytes;
  }
  if (o_.dropAfter > 0 && !dropped_ && framesReceived_ >= o_.dropAfter) {
    // The N-th exchange completes, then the line goes dead once.
    dropped_ = true;
    job.after = [this] { transport_.Drop(); };
  }
  if (!job.bytes.isEmpty() || job.after) Enqueue(std::move(job));
}

void Simulator::Enqueue(Job job) {
  jobs_.enqueue(std::move(job));
  if (!writing_) WriteNext();
}

// Answers go out one after another, each after the configured delay, so a split or delayed
// answer is never overtaken by the next one.
void Simulator::WriteNext() {
  if (jobs_.isEmpty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  // On a paced line the answer is complete when the request and the answer have crossed the
  // wire at 10 bits per byte (the pty itself delivers at once).
  int delay = o_.delayMs;
  if (o_.baud > 0) delay += int((kRequestSize + jobs_.head().bytes.size()) * 10 * 1000 / o_.baud);
  QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] {
    Job job = jobs_.dequeue();
    auto finish = [this, after = job.after] {
      if (after) after();
      WriteNext();
    };
    if (job.bytes.isEmpty()) {
      finish();
      return;
    }
    ++answersWritten_;
    const bool split =
        o_.splitFirst < 0 || answersWritten_ <= o_.splitFirst || answersWritten_ == o_.splitAt;
    if (!split || job.bytes.size() < 2) {
      transport_.Write(job.bytes);
      finish();
      return;
    }
    const qsizetype half = job.bytes.size() / 2;
    transport_.Write(job.bytes.left(half));
    QTimer::singleShot(o_.splitGapMs, this, [this, rest = job.bytes.mid(half), finish] {
      transport_.Write(rest);
      finish();
    });
  });
}

}  // namespace zelsim
