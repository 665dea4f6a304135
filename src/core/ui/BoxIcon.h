#pragma once
// The icon of a message box (station/Dialogs).

namespace qzm {

enum class BoxIcon { Information, Warning, Error, Question };

}  // namespace qzm
