/*
 * Builds the whole About dialog in its constructor: pictures first, then the header, the page and
 * the OK button, and last the position. Nothing is loaded later, so the resource file is needed
 * only during construction.
 */
#include "TAboutBox.h"

#include "core/ResourceFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResource>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/SharedState.h"
#include "core/Texts.h"

namespace qzm {

TAboutBox::TAboutBox(const SystemSettings& settings, const QString& resourceFile, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  // OK, Esc and the caption's close button all delete the dialog, so it must be created with new,
  // and a pointer kept to it dangles after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(728, 586);
  setWindowTitle(LangText(settings, Txt::AboutSystem));

  // The pictures come from the installation's resource file, released again afterwards.
  QPixmap picture;
  QIcon windowIcon;
  QIcon okIcon;
  // If the file cannot be registered, the pictures stay null and the dialog still opens, with an
  // empty page and no icons of its own.
  if (RegisterResourceFile(resourceFile, nullptr)) {
    picture.load(QStringLiteral(":/PNG/splash_n"), "PNG");
    windowIcon = QIcon(QPixmap(QStringLiteral(":/PNG/mymicon"), "PNG"));
    okIcon = QIcon(QPixmap(QStringLiteral(":/PNG/okicon"), "PNG"));
    // The pixmaps hold decoded copies by now, so they outlive the registration.
    QResource::unregisterResource(resourceFile);
  }
  setWindowIcon(windowIcon);

  lblHeader =
      new QLabel(QLatin1Char('[') + LangText(settings, Txt::About) + QLatin1Char(']'), this);
  lblHeader->setFixedHeight(28);
  lblHeader->setStyleSheet(QStringLiteral("font-weight: bold; padding-left: 8px;"));

  pages = new QTabWidget(this);
  imgPicture = new QLabel;
  imgPicture->setAlignment(Qt::AlignCenter);
  if (!picture.isNull())
    imgPicture->setPixmap(picture.scaled(680, 440, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pages->addTab(imgPicture, QStringLiteral("About"));

  btnOK = new QPushButton(okIcon, LangText(settings, Txt::Ok), this);
  btnOK->setDefault(true);  // Enter; Esc rejects the dialog
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblHeader);
  layout->addWidget(pages, 1);
  layout->addLayout(buttons);

  // For an owner centred at (1000, 600), the 728 x 586 dialog moves to (637, 308).
  if (owner) move(owner->frameGeometry().center() - rect().center());
}

}  // namespace qzm
