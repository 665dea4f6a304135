#pragma once
// The About window: a fixed-size dialog that stays on top, centred on its owner, showing
// the picture of the installation's resource file on a page titled "About".

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

namespace qzm {

struct SystemSettings;

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  // The pictures come from the installation's resource file.
  TAboutBox(const SystemSettings& settings, const QString& resourceFile, QWidget* owner = nullptr);

  QLabel* lblHeader = nullptr;  // "[About]"
  QTabWidget* pages = nullptr;
  QLabel* imgPicture = nullptr;
  QPushButton* btnOK = nullptr;
};

}  // namespace qzm
