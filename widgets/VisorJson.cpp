// The JSON view (see VisorJson.h).
#include "widgets/VisorJson.h"

#include "common/Json.h"
#include "widgets/Comandos.h"
#include "widgets/VisorTexto.h"

#include <Qsci/qscilexerjson.h>
#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Shows a UTF-8 text in a QScintilla editor with the JSON lexer, folding and a combo of levels to
// fold from. setTexto runs analizarJson first: a valid text is shown as laid out by sangrarJson
// and fills the combo up to its depth, capped at 30; an invalid one is shown as it is with the
// caret at the fault, unless valorGrande finds it too large, when the editor stays empty and
// read-only. setAviso clears the editor and disables the combo. Choosing a level calls
// plegarDesde, texto reads the editor's bytes back, and editor modification changes are re-emitted
// as modificacionCambiada.
VisorJson::VisorJson(QWidget *parent) : QWidget(parent) {
    estado_ = new QLabel(this);
    estado_->setObjectName(QStringLiteral("LabelJson"));
    estado_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    estado_->setWordWrap(true);
    rotuloNivel_ = new QLabel(QStringLiteral("Fold from level:"), this);
    nivel_ = new QComboBox(this);
    nivel_->setObjectName(QStringLiteral("CBNivelJson"));
    nivel_->setAccessibleName(QStringLiteral("Fold from level"));
    rotuloNivel_->setBuddy(nivel_);
    editor_ = new QsciScintilla(this);
    editor_->setObjectName(QStringLiteral("EditorJson"));
    editor_->setAccessibleName(QStringLiteral("JSON"));
    editor_->setUtf8(true);
    auto *lexer = new QsciLexerJSON(editor_);
    const QFont fija = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lexer->setDefaultFont(fija);
    for (int estilo = 0; estilo <= QsciLexerJSON::Error; ++estilo)
        lexer->setFont(fija, estilo);
    editor_->setLexer(lexer);
    editor_->setFolding(QsciScintilla::BoxedTreeFoldStyle);
    editor_->setMarginWidth(0, 0);
    editor_->setTabIndents(true);
    editor_->setIndentationWidth(2);
    editor_->setIndentationsUseTabs(false);
    editor_->setAutoIndent(true);
    // Tab belongs to the editor; Ctrl+Tab and Shift+Ctrl+Tab still move between views.
    connect(editor_, &QsciScintilla::modificationChanged, this, &VisorJson::modificacionCambiada);

    auto *fila = new QHBoxLayout;
    fila->addWidget(estado_, 1);
    fila->addWidget(rotuloNivel_);
    fila->addWidget(nivel_);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(fila);
    lay->addWidget(editor_, 1);
    // Each item's data holds its level; activated fires only on a choice by the user.
    connect(nivel_, &QComboBox::activated, this, [this](int i) { plegarDesde(nivel_->itemData(i).toInt()); });
    setFocusProxy(editor_);
}

void VisorJson::setAviso(const QString &aviso) {
    valido_ = false;
    estado_->setText(aviso);
    // The editor must be writable to be cleared; it is set read-only again right after, and the
    // clear is not counted as a change.
    editor_->setReadOnly(false);
    editor_->clear();
    editor_->setReadOnly(true);
    editor_->setModified(false);
    nivel_->clear();
    nivel_->setEnabled(false);
}

void VisorJson::setTexto(const QByteArray &texto, bool editable) {
    const AnalisisJson a = analizarJson(texto);
    valido_ = a.valido;
    nivel_->clear();
    // Writable while the text is put in; the read-only state is decided at the end.
    editor_->setReadOnly(false);
    if (a.valido) {
        const QByteArray sangrado = sangrarJson(texto);
        // The bytes go straight to Scintilla, which is in UTF-8 mode, with no QString in between.
        editor_->SendScintilla(QsciScintillaBase::SCI_SETTEXT, sangrado.constData());
        estado_->setText(a.profundidad == 1 ? QStringLiteral("Valid JSON, 1 level deep")
                                            : QStringLiteral("Valid JSON, %1 levels deep").arg(a.profundidad));
        // Item data 0 unfolds; then levels 1 up to one below the depth: a depth of 3 gives None,
        // 1, 2, and a depth of 1 gives only None, so the combo is disabled below.
        nivel_->addItem(QStringLiteral("None"), 0);
        for (int n = 1; n < std::min(a.profundidad, 30); ++n)
            nivel_->addItem(QString::number(n), n);
    } else if (valorGrande(texto.constData(), texto.size())) {
        // One line of megabytes would stall the editor: the Text view shows such a text.
        editor_->clear();
        estado_->setText(a.mensaje() + QStringLiteral(". The text is shown in the Text view."));
    } else {
        editor_->SendScintilla(QsciScintillaBase::SCI_SETTEXT, texto.constData());
        estado_->setText(a.mensaje() + QLatin1Char('.'));
        // The caret goes to the byte where analysis found the fault.
        irAByte(a.byte);
    }
    nivel_->setEnabled(nivel_->count() > 1);
    // Read-only where the user may not edit, and also for the large invalid text left out of the
    // editor.
    editor_->setReadOnly(!editable || (!a.valido && valorGrande(texto.constData(), texto.size())));
    // Emptying the undo history keeps undo from going back to the previous value.
    editor_->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor_->setModified(false);
}

QString VisorJson::estado() const { return estado_->text(); }

QByteArray VisorJson::texto() const {
    // The document's own bytes, as Scintilla holds them (UTF-8).
    const long n = editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // One byte more for the terminating NUL that SCI_GETTEXT writes; it is cut off after the copy.
    QByteArray b(qsizetype(n) + 1, '\0');
    editor_->SendScintilla(QsciScintillaBase::SCI_GETTEXT, (unsigned long)(n + 1), b.data());
    b.resize(qsizetype(n));
    return b;
}

bool VisorJson::modificado() const { return editor_->isModified(); }
void VisorJson::setModificado(bool m) { editor_->setModified(m); }

void VisorJson::plegarDesde(int nivel) {
    // A text of megabytes has hundreds of thousands of containers: seconds of work.
    CursorEspera espera;
    // Repaints are held off during the many fold calls and restored after.
    editor_->setUpdatesEnabled(false);
    if (nivel <= 0) {
        editor_->SendScintilla(QsciScintillaBase::SCI_FOLDALL, long(QsciScintillaBase::SC_FOLDACTION_EXPAND));
    } else {
        // The lexer sets the fold levels as it styles: the whole text is styled first.
        // Folding a container hides those inside it, so only the ones at `nivel` fold.
        editor_->SendScintilla(QsciScintillaBase::SCI_FOLDALL, long(QsciScintillaBase::SC_FOLDACTION_EXPAND));
        editor_->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
        const long lineas = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        for (long l = 0; l < lineas; ++l) {
            const long nv = editor_->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, (unsigned long)l);
            // Only header lines whose level above SC_FOLDLEVELBASE equals nivel fold; the
            // outermost container is level 0, so nivel 1 folds the containers directly inside it.
            if (!(nv & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG) ||
                (nv & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK) - QsciScintillaBase::SC_FOLDLEVELBASE != nivel)
                continue;
            // Lines from the one after the header to its last child are hidden.
            const long ultima = editor_->SendScintilla(QsciScintillaBase::SCI_GETLASTCHILD, (unsigned long)l, -1L);
            editor_->SendScintilla(QsciScintillaBase::SCI_SETFOLDEXPANDED, (unsigned long)l, 0L);
            if (ultima > l)
                editor_->SendScintilla(QsciScintillaBase::SCI_HIDELINES, (unsigned long)(l + 1), ultima);
            // Jumps past the folded container, so headers inside it are not visited.
            l = std::max(l, ultima);
        }
    }
    editor_->setUpdatesEnabled(true);
    // The combo shows the level also when called from code; a level not in the combo leaves it as
    // it was.
    const int i = nivel_->findData(nivel);
    if (i >= 0)
        nivel_->setCurrentIndex(i);
}

void VisorJson::irAByte(qint64 byte) {
    // The byte offset is used directly as a Scintilla position.
    editor_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, (unsigned long)byte);
    editor_->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}
