/*
 * Puts an icon with a three-entry menu in the notification area and turns clicks into signals;
 * acting on them is left to the receivers. The entries get object names but no text here.
 */
#include "TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace qzm {

// The window owns this object and the menu, and this object owns the icon; setContextMenu() does
// not take ownership of the menu.
TrayIcon::TrayIcon(const QIcon& image, QWidget* window) : QObject(window) {
  TrayMenu = new QMenu(window);
  TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
  MenuItem1 = TrayMenu->addAction(QString());
  MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
  MenuItem22 = TrayMenu->addAction(QString());
  MenuItem22->setObjectName(QStringLiteral("MenuItem22"));
  TrayMenu->addSeparator();
  X2 = TrayMenu->addAction(QString());
  X2->setObjectName(QStringLiteral("X2"));

  icon = new QSystemTrayIcon(image, this);
  icon->setContextMenu(TrayMenu);
  // Where the platform reports a Trigger before the DoubleClick, one double click emits
  // showRequested twice, so the receiver has to tolerate a repeat.
  connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) emit showRequested();
  });
  connect(MenuItem1, &QAction::triggered, this, &TrayIcon::showRequested);
  connect(MenuItem22, &QAction::triggered, this, &TrayIcon::aboutRequested);
  connect(X2, &QAction::triggered, this, &TrayIcon::exitRequested);
}

void TrayIcon::Show() {
  icon->show();
}

void TrayIcon::Hide() {
  icon->hide();
}

bool TrayIcon::isShown() const {
  return icon->isVisible();
}

}  // namespace qzm
