#pragma once
// The standard buttons of the station's message boxes (OK, Yes, No, Cancel) in the current
// language: Qt words them in English unless it is told otherwise.

class QMessageBox;

namespace qzm {

struct SystemSettings;

void TranslateBoxButtons(QMessageBox& box, const SystemSettings& settings);

}  // namespace qzm
