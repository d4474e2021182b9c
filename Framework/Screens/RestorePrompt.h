#pragma once

class QWidget;
class TDMMain;

namespace velmora {

// After a restore that did not end (a crash, a failed replace): says what
// happened and where the old and the new database lie, and takes the way on
// the user chooses. "Später entscheiden" leaves everything for the next start.
// True when nothing was pending or the chosen way succeeded.
bool OfferInterruptedRestore(QWidget* parent, TDMMain& dm);

}  // namespace velmora
