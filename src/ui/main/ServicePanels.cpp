#include "ServicePanels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace qzm {

ServicePanels::ServicePanels(SharedState& state, SelectionState& selection,
                             InverterCommands& commands, DebugTools& debugTools, MessageUi& log,
                             Dialogs& dialogs, QWidget* mainWindow, Hooks hooks)
    : QObject(mainWindow),
      state_(state),
      debug_(debugTools),
      main_(mainWindow),
      hooks_(std::move(hooks)) {
  control = new ControlPanel(state, selection, commands, log, dialogs, hooks_.selectSlot,
                             hooks_.refreshTile, mainWindow);
  debug = new DebugPanel(
      debug_, commands, [this] { return control->edtRawCommand->text(); }, mainWindow);
  control->hide();
  debug->hide();
  connect(debug, &DebugPanel::closed, this, [this] { debug_.setShowCom(false); });
  qApp->installEventFilter(this);
}

void ServicePanels::showPanel(QWidget* panel, bool show) {
  // The first time over the main window: the control panel over the tiles, the debug panel
  // over the lower right; later where the operator left them.
  if (show && !panel->property("placed").toBool()) {
    panel->setProperty("placed", true);
    const QPoint at =
        panel == control ? QPoint(120, 140) : QPoint(main_->width() / 2, main_->height() / 2);
    panel->move(main_->mapToGlobal(at));
  }
  panel->setVisible(show);
  if (show) panel->raise();
}

void ServicePanels::showDebug(bool show) {
  debug_.setShowCom(show);
  showPanel(debug, show);
}

bool ServicePanels::Gesture(const QString& name) {
  if (name == QLatin1String("Label13")) {
    showDebug(true);
  } else if (name == QLatin1String("Label26") || name == QLatin1String("lblSaveSO2")) {
    showDebug(!debug_.showCom());
  } else if (name == QLatin1String("Label24") || name == QLatin1String("lblSaveNO2")) {
    showPanel(control, !control->isVisible());
  } else if (name == QLatin1String("Label8") || name == QLatin1String("Label33")) {
    showPanel(control, true);
    debug_.setShowCom(true);  // the log is written; the debug panel stays as it was
  } else {
    return false;
  }
  return true;
}

bool ServicePanels::eventFilter(QObject* watched, QEvent* event) {
  // The gesture captions are labels of the main window, known by their names.
  if (event->type() == QEvent::MouseButtonPress) {
    auto* label = qobject_cast<QLabel*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!label || !main_->isAncestorOf(label)) return false;
    if (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ControlModifier) &&
        Gesture(watched->objectName()))
      return true;
  }
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
    return keyEvent(watched, event);
  return QObject::eventFilter(watched, event);
}

bool ServicePanels::keyEvent(QObject* watched, QEvent* event) {
  // Only keys meant for the main window, and only while the control panel is up.
  auto* target = qobject_cast<QWidget*>(watched);
  if (!target || (target != main_ && !main_->isAncestorOf(target)) || !control->isVisible() ||
      hooks_.settingsPageActive())
    return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyPress) {
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    control->KeyAdjust(key->key());
    return true;  // every key with Ctrl is consumed here
  }
  if (key->key() == Qt::Key_Control || !(key->modifiers() & Qt::ControlModifier))
    control->KeyAdjustDone();
  return false;
}

void ServicePanels::AddDebugLog(const QString& text, bool newLine) {
  debug->AddDebugLog(text, newLine);
}

void ServicePanels::SetControlInfo(const QString& text) {
  control->lblControlInfo->setText(text);
}

void ServicePanels::SetControlInverterId(const QString& id) {
  control->edtInverterID->setText(id);
}

void ServicePanels::SetModemIdFields(const QString& id) {
  control->edtModemID->setText(id);
  if (listModemId_) listModemId_->setText(id);
}

}  // namespace qzm
