#pragma once
// frmSplash: the borderless, stay-on-top start-up picture shown while the station loads.

#include <QLabel>
#include <QWidget>

namespace qzm {

class TSplashForm : public QWidget {
 public:
  // resourceFile: the station's resource file; a missing file leaves the window blank.
  explicit TSplashForm(const QString& resourceFile, QWidget* parent = nullptr);
  ~TSplashForm() override;

  QLabel* lblVersion = nullptr;  // hidden, "V:" + version
  // Why the resource file could not be read (empty when it could, or is missing).
  QString Error() const { return error_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
  QString error_;
};

}  // namespace qzm
