#pragma once
// The notification-area icon with its menu (show the window, About, Exit). Shown only while
// the window hides in the tray.

#include <QObject>

class QAction;
class QIcon;
class QMenu;
class QString;
class QSystemTrayIcon;
class QWidget;

namespace qzm {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  // The menu is a child of `window`, so the window's captions reach its entries.
  TrayIcon(const QIcon& icon, QWidget* window);

  void Show();
  void Hide();
  // The installation's title, shown when the pointer rests on the icon.
  void SetTitle(const QString& title);
  bool isShown() const;

  QSystemTrayIcon* icon = nullptr;
  QMenu* TrayMenu = nullptr;
  QAction* menuShowWindow = nullptr;
  QAction* menuTrayAbout = nullptr;
  QAction* menuTrayExit = nullptr;

 signals:
  void showRequested();
  void aboutRequested();
  void exitRequested();
};

}  // namespace qzm
