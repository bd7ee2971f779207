// Alt+letter for every button of a dialog.
//
// The dialogs give their buttons the captions the program has always shown ("Create",
// "Cancel", "Proceed"…); the letters are given when a dialog is shown, so no caption
// changes in the code and every dialog gets them, the ones added later too. A caption
// that marks its own letter with "&" keeps it.
#pragma once

class QWidget;

// Marks one letter of each button and check box below `raiz` that has none: the first
// letter of a word when it is free, else any free letter or digit of the caption. A
// letter already marked anywhere in the window (a label's too) is not given again;
// buttons without captions, or with no free letter, get none.
void AsignarMnemonicos(QWidget *raiz);
