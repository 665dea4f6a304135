/*
 * Words a message box's standard buttons from a small table of button and text number.
 */
#include "BoxButtons.h"

#include "core/SharedState.h"
#include "core/Texts.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace qzm {

void TranslateBoxButtons(QMessageBox& box, const SystemSettings& settings) {
  const struct {
    QMessageBox::StandardButton button;
    int text;
  } words[] = {{QMessageBox::Ok, Txt::Ok},
               {QMessageBox::Yes, Txt::Yes},
               {QMessageBox::No, Txt::No},
               {QMessageBox::Cancel, Txt::Cancel}};
  // button() gives null for a button the box lacks, so call this after the buttons are added.
  for (const auto& w : words)
    if (QAbstractButton* b = box.button(w.button)) b->setText(LangText(settings, w.text));
}

}  // namespace qzm
