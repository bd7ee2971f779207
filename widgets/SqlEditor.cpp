// SqlEditor (see SqlEditor.h).
#include "widgets/SqlEditor.h"

#include "common/EsquemaCache.h"
#include "common/SqlWorkspace.h"

#include <Qsci/qscilexersql.h>

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QTimer>

namespace {
// Standard SQL's words plus SQLite's own, so statements the program writes (AUTOINCREMENT,
// PRAGMA, VACUUM…) are highlighted like the rest.
class LexerSQLite : public QsciLexerSQL {
public:
    using QsciLexerSQL::QsciLexerSQL;
    // Only set 1, the main keywords, gets the extra words. The static array is built once and
    // lives on, so the pointer returned stays valid.
    const char *keywords(int set) const override {
        if (set != 1)
            return QsciLexerSQL::keywords(set);
        static const QByteArray words = QByteArray(QsciLexerSQL::keywords(1)) +
            " abort analyze attach autoincrement conflict detach explain fail glob ignore indexed"
            " notnull offset plan pragma query raise recursive regexp reindex release rename"
            " replace rowid savepoint temp temporary trigger vacuum view virtual without";
        return words.constData();
    }
};
} // namespace

QFont SqlEditor::fuenteSQL(int pixels) {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    // Falls back to the system's fixed-width font when the Courier New it gets is not fixed-pitch.
    // Example: 13 px gives 9.75 points.
    if (!QFontInfo(f).fixedPitch())
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Scintilla sizes its styles in points; a pixel height is 3/4 of a point at 96 dpi.
    f.setPointSizeF(pixels * 0.75);
    return f;
}

SqlEditor::SqlEditor(QWidget *parent) : QsciScintilla(parent) {
    // The buffer is UTF-8, which utf8() and the byte-to-character sums in mostrarCompletado rely
    // on.
    setUtf8(true);
    setEolMode(EolUnix);
    const QFont font = fuenteSQL(13);
    QFont bold = font;
    bold.setBold(true);
    QFont italic = font;
    italic.setItalic(true);

    auto *lexer = new LexerSQLite(this);
    lexer->setDefaultFont(font);
    lexer->setDefaultColor(Qt::black);
    lexer->setDefaultPaper(Qt::white);
    // All 128 styles get the same face and colours first, so any style not set below looks like
    // plain text instead of the lexer's own colours.
    for (int style = 0; style < 128; ++style) {
        lexer->setFont(font, style);
        lexer->setColor(Qt::black, style);
        lexer->setPaper(Qt::white, style);
    }
    for (int style : {QsciLexerSQL::Keyword, QsciLexerSQL::PlusKeyword, QsciLexerSQL::KeywordSet5,
                      QsciLexerSQL::KeywordSet6, QsciLexerSQL::KeywordSet7, QsciLexerSQL::KeywordSet8})
        lexer->setFont(bold, style);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                      QsciLexerSQL::PlusComment, QsciLexerSQL::CommentLineHash,
                      QsciLexerSQL::CommentDocKeyword, QsciLexerSQL::CommentDocKeywordError})
        lexer->setFont(italic, style);
    const QColor olive(0x80, 0x80, 0x00);
    lexer->setColor(olive, QsciLexerSQL::SingleQuotedString);
    lexer->setColor(olive, QsciLexerSQL::DoubleQuotedString);
    lexer->setColor(QColor(0x00, 0x24, 0xCE), QsciLexerSQL::Operator);
    setLexer(lexer);

    // Gutter with line numbers in the 11 px face, no left offset.
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginsFont(fuenteSQL(11));
    // The line-number margin is as wide as "0000", room for four digits; margin 1 is hidden.
    setMarginWidth(0, QStringLiteral("0000"));
    setMarginWidth(1, 0);
    setMarginsBackgroundColor(QColor(0xF0, 0xF0, 0xF0));

    setAutoIndent(true);
    setIndentationsUseTabs(false);
    setTabIndents(true);
    setBackspaceUnindents(true);
    setTabWidth(8);
    setEdgeMode(EdgeNone);
    setWrapMode(WrapNone);
    setCaretLineVisible(false);
    setBraceMatching(NoBraceMatch);
    // Only as wide as the longest line: no horizontal scroll bar for short text.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);

    // The completion list: names may hold blanks and "?", so neither separates anything.
    SendScintilla(SCI_AUTOCSETTYPESEPARATOR, 4L);
    // Custom order keeps the items in the order completarSQL gives; no auto-hide keeps the list
    // open even when nothing matches what was typed.
    SendScintilla(SCI_AUTOCSETORDER, long(SC_ORDER_CUSTOM));
    SendScintilla(SCI_AUTOCSETIGNORECASE, 1L);
    SendScintilla(SCI_AUTOCSETAUTOHIDE, 0L);
    SendScintilla(SCI_AUTOCSETMAXHEIGHT, 12L);
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int) {
        // Each typed character runs the analysis again, either when completion is automatic or to
        // narrow a list already open.
        if (esquema_ && (automatico_ || isListActive()))
            mostrarCompletado(false);
    });
    // A deletion while the list shows widens it again. Scintilla finishes the key first
    // (and may close the list when the cursor moved back past where it opened).
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int tipo, const char *, int, int, int, int, int, int, int) {
                // Only deletions while the list is open count. The flag folds several deletions
                // from one key into a single deferred refresh.
                if (!(tipo & SC_MOD_DELETETEXT) || !isListActive() || refrescoPendiente_)
                    return;
                refrescoPendiente_ = true;
                QTimer::singleShot(0, this, [this] {
                    refrescoPendiente_ = false;
                    // seguir treats the list as open even if Scintilla closed it while handling
                    // the key, so the list can widen again.
                    mostrarCompletado(false, true);
                });
            });
    connect(this, &QsciScintilla::userListActivated, this, [this](int, const QString &item) { tomarCompletado(item); });
    auto *completarAccion = new QAction(QStringLiteral("Complete"), this);
    completarAccion->setObjectName(QStringLiteral("CompletarSQL"));
    completarAccion->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    // The shortcut works only while the editor has focus, so Ctrl+Space elsewhere in the window is
    // not taken.
    completarAccion->setShortcutContext(Qt::WidgetShortcut);
    connect(completarAccion, &QAction::triggered, this, [this] {
        if (esquema_)
            completar();
    });
    addAction(completarAccion);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenuMemoSQL"));
    auto add = [this](const char *name, const QString &text, void (QsciScintilla::*slot)()) {
        QAction *a = menu_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    add("Undo1", QStringLiteral("Undo"), &QsciScintilla::undo);
    menu_->addSeparator();
    add("Cut1", QStringLiteral("Cut"), &QsciScintilla::cut);
    add("Copy1", QStringLiteral("Copy"), &QsciScintilla::copy);
    add("Paste1", QStringLiteral("Paste"), &QsciScintilla::paste);
    menu_->addSeparator();
    QAction *all = menu_->addAction(QStringLiteral("Select All"));
    all->setObjectName(QStringLiteral("SelectAll1"));
    connect(all, &QAction::triggered, this, [this] { selectAll(true); });
    // Shows this menu in place of Scintilla's built-in one, with the object names set above.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { menu_->exec(mapToGlobal(pos)); });
}

QStringList SqlEditor::lineas() const { return LineasDeTexto(text()); }

QByteArray SqlEditor::utf8() const {
    // One copy of the buffer (SCI_GETCHARACTERPOINTER closes its gap), no decoding.
    const int n = length();
    const auto *p = reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
    // length() is in bytes, matching the raw buffer; a null pointer gives an empty array.
    return p ? QByteArray(p, n) : QByteArray();
}

void SqlEditor::reemplazarTodo(const QString &text) {
    setText(text);
    // The undo history is emptied, so Undo cannot go back past the replaced text.
    vaciarDeshacer();
}

void SqlEditor::vaciarDeshacer() { SendScintilla(SCI_EMPTYUNDOBUFFER); }

void SqlEditor::usarEnDialogo(QAbstractButton *aceptar) {
    enDialogo_ = true;
    aceptar_ = aceptar;
}

void SqlEditor::keyPressEvent(QKeyEvent *e) {
    // The keypad flag is dropped so keypad Enter counts as Ctrl+Enter and modifier checks match
    // it.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        // Scintilla keeps Tab for itself; the window's focus chain takes Ctrl+Tab.
        QWidget::focusNextPrevChild(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        e->accept();
        return;
    }
    if (enDialogo_) {
        // Escape goes on to the dialog only when no completion list or call tip is open; otherwise
        // Scintilla's Escape closes that first.
        if (key == Qt::Key_Escape && mods == Qt::NoModifier && !isListActive() &&
            !SendScintilla(SCI_CALLTIPACTIVE)) {
            e->ignore(); // on to the dialog, which closes
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ControlModifier) {
            // Ctrl+Enter clicks the accept button only when it is visible and enabled; the key is
            // accepted either way, so no line break is inserted.
            if (aceptar_ && aceptar_->isVisible() && aceptar_->isEnabled())
                aceptar_->click();
            e->accept();
            return;
        }
    }
    QsciScintilla::keyPressEvent(e);
}

void SqlEditor::usarCompletado(EsquemaCache *esquema, bool automatico, const OpcionesCompletado &opciones) {
    esquema_ = esquema;
    automatico_ = automatico;
    opcionesCompletado_ = opciones;
}

void SqlEditor::mostrarCompletado(bool pedido, bool seguir) {
    if (!esquema_)
        return;
    // Scintilla counts in UTF-8 bytes, the analysis in characters.
    const auto *bytes = reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
    const long largo = SendScintilla(SCI_GETLENGTH);
    const long cursor = SendScintilla(SCI_GETCURRENTPOS);
    const QString texto = QString::fromUtf8(bytes, int(largo));
    // The cursor's character position comes from decoding the bytes before it. Example: "é" then
    // the cursor is 2 bytes and 1 character.
    const int cursorCar = int(QString::fromUtf8(bytes, int(cursor)).size());
    const bool abierta = seguir || isListActive();
    const Completado c = completarSQL(texto, cursorCar, *esquema_, opcionesCompletado_);
    // An open list follows the word being typed; a character that ends the word closes it
    // unless the list opens by itself where the cursor now is.
    if (c.items.isEmpty() || !(pedido || c.automatico || (abierta && !c.prefijo.isEmpty()))) {
        if (isListActive())
            cancelList();
        items_.clear();
        return;
    }
    items_ = c.items;
    // The replacement start goes back to bytes. Example: c.inicio 3 over "ñab" gives 4 bytes,
    // because ñ takes two.
    inicioReemplazo_ = int(texto.left(c.inicio).toUtf8().size());
    showUserList(1, items_);
}

void SqlEditor::tomarCompletado(const QString &item) {
    const long cursor = SendScintilla(SCI_GETCURRENTPOS);
    // qMin keeps the range valid when the cursor has moved before the word's start. The
    // replacement sits in one undo step, and the cursor ends just after the inserted name.
    const long inicio = qMin(long(inicioReemplazo_), cursor);
    const QByteArray u = item.toUtf8();
    beginUndoAction();
    SendScintilla(SCI_SETTARGETRANGE, inicio, cursor);
    SendScintilla(SCI_REPLACETARGET, long(u.size()), u.constData());
    SendScintilla(SCI_GOTOPOS, inicio + long(u.size()));
    endUndoAction();
    items_.clear();
}
