#pragma once
// Message boxes are modal: a test that runs the real window closes each one as soon as it
// opens, so the flow under test goes on.

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace qzm {

class BoxCloser {
 public:
  BoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    timer_.start(50);
  }

 private:
  QTimer timer_;
};

}  // namespace qzm
