/*
 * Turns a system tray icon and its menu into three signals: showRequested, aboutRequested and
 * exitRequested. The constructor wires everything but leaves the icon hidden, so Show() must be
 * called before it can be seen. The menu belongs to the window, the icon to this object.
 */
#include "TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace qzm {

TrayIcon::TrayIcon(const QIcon& image, QWidget* window) : QObject(window) {
  TrayMenu = new QMenu(window);
  TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
  menuShowWindow = TrayMenu->addAction(QString());
  menuShowWindow->setObjectName(QStringLiteral("MenuItem1"));
  menuTrayAbout = TrayMenu->addAction(QString());
  menuTrayAbout->setObjectName(QStringLiteral("MenuItem22"));
  TrayMenu->addSeparator();
  menuTrayExit = TrayMenu->addAction(QString());
  menuTrayExit->setObjectName(QStringLiteral("X2"));

  icon = new QSystemTrayIcon(image, this);
  icon->setContextMenu(TrayMenu);
  // Context is ignored because the menu opens by itself. A double click can report Trigger first,
  // so showRequested may come twice for one gesture.
  connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) emit showRequested();
  });
  connect(menuShowWindow, &QAction::triggered, this, &TrayIcon::showRequested);
  connect(menuTrayAbout, &QAction::triggered, this, &TrayIcon::aboutRequested);
  connect(menuTrayExit, &QAction::triggered, this, &TrayIcon::exitRequested);
}

void TrayIcon::Show() {
  icon->show();
}

void TrayIcon::SetTitle(const QString& title) {
  icon->setToolTip(title);
}

void TrayIcon::Hide() {
  icon->hide();
}

bool TrayIcon::isShown() const {
  return icon->isVisible();
}

}  // namespace qzm
