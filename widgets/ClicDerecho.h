// A right-click on the empty part of a list leaves its selection alone. Qt's item views
// clear the selection on any press outside the items; for a right-click that opens a
// pop-up menu, that would leave the menu acting on nothing the user can see.
#pragma once

class QAbstractItemView;

// Installs the rule on the view (its viewport); the view owns it.
void ConservarSeleccionAlClicDerecho(QAbstractItemView *vista);
