/*
 * Builds the single-session page on top of the multi-session page. It sets the window's name and
 * title and adds four tab pages: the client's contacts first, then three views of the same
 * contacts.
 */
#include "UserInterface/DlgEinzelSitzung.h"

#include "UserInterface/DlgAnsichtEinzelkontakt.h"
#include "UserInterface/DlgEinzelkontakt.h"

TDlgEinzelSitzung::TDlgEinzelSitzung(QWidget* owner) : TDlgMultiSitzung(owner)
{
  setObjectName(QStringLiteral("DlgEinzelSitzung"));
  setWindowTitle(QStringLiteral("Einzelsitzung"));
}

// The database knows no rights of their own for the views: they come with the page.
void TDlgEinzelSitzung::RegisterPages(TPageController& pages)
{
  using velmora::Right;
  // All four pages ask for the same single-session right.
  pages.Add<TDlgEinzelkontakt>(QStringLiteral("&Klient"), nullptr, Right::Einzelsitzung);
  pages.Add<TDlgAnsichtEinzelkontaktBeratungsart>(QStringLiteral("Beratungsart"), nullptr, Right::Einzelsitzung);
  pages.Add<TDlgAnsichtEinzelkontaktBetreuer>(QStringLiteral("Betreuer"), nullptr, Right::Einzelsitzung);
  pages.Add<TDlgAnsichtEinzelkontaktThema>(QStringLiteral("Thema"), nullptr, Right::Einzelsitzung);
}
