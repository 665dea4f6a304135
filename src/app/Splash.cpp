/*
 * Shows a fixed-size picture in the middle of the primary screen and keeps the wait cursor up for
 * as long as the window exists.
 */
#include "Splash.h"

#include "core/ResourceFile.h"

#include <QApplication>
#include <QPainter>
#include <QResource>
#include <QScreen>

namespace qzm {

TSplashForm::TSplashForm(const QString& resourceFile, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
  setFixedSize(700, 450);
  // Override cursors form a stack; the destructor takes off the one pushed here.
  QApplication::setOverrideCursor(Qt::WaitCursor);
#ifdef QZM_BRANDED
  const QString name = QStringLiteral(":/PNG/splash");
#else
  const QString name = QStringLiteral(":/PNG/splash_n");
#endif
  // Load the resource file only for the picture, and release it again.
  if (RegisterResourceFile(resourceFile, &error_)) {
    picture_.load(name, "PNG");
    QResource::unregisterResource(resourceFile);
  }
  lblVersion = new QLabel(QStringLiteral("V:4.4"), this);
  lblVersion->hide();
  // On a 1920 by 1080 screen at the origin the centres are (959, 539) and (349, 224), so the
  // window goes to (610, 315).
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

TSplashForm::~TSplashForm() {
  QApplication::restoreOverrideCursor();
}

void TSplashForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!picture_.isNull()) p.drawPixmap(rect(), picture_);  // stretched
}

}  // namespace qzm
