#pragma once
// The standard buttons of the station's message boxes (OK, Yes, No, Cancel) in the current
// language: Qt words them in English unless it is told otherwise.

class QMessageBox;

namespace qzm {

class SharedState;

void TranslateBoxButtons(QMessageBox& box, const SharedState& state);

}  // namespace qzm
