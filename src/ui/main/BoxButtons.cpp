/*
 * Puts the shared state's texts on a message box's standard buttons.
 */
#include "BoxButtons.h"

#include "core/SharedState.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace qzm {

void TranslateBoxButtons(QMessageBox& box, const SharedState& state) {
  const struct {
    QMessageBox::StandardButton button;
    int text;
  } words[] = {{QMessageBox::Ok, 437},
               {QMessageBox::Yes, 389},
               {QMessageBox::No, 390},
               {QMessageBox::Cancel, 277}};
  // button() gives null for a button the box lacks, so add the buttons before calling this.
  for (const auto& w : words)
    if (QAbstractButton* b = box.button(w.button)) b->setText(state.LangText(w.text));
}

}  // namespace qzm
