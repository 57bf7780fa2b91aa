#pragma once

#include "ui/Ui.h"

namespace ui
{
// Creates every widget of the editor, in paint order, with its fixed rectangle, its tab and its
// visibility predicate. Widgets made earlier are destroyed first.
void buildUi (Ui& ui);
} // namespace ui
