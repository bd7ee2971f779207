// The "Associate file extensions" window (see UFAsosciarExtensiones.h).
#include "dialogs/UFAsosciarExtensiones.h"

#include "common/Asociacion.h"
#include "common/Configuracion.h"
#include "common/UComun.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A list whose entries run down the first column and continue in the second.
class ListaDosColumnas : public QListWidget {
public:
    // Top-to-bottom flow with wrapping fills one column before starting the next, and Adjust lays
    // the items out again on every resize.
    explicit ListaDosColumnas(QWidget *parent) : QListWidget(parent) {
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
    }

protected:
    // Each cell is half the viewport wide, so exactly two columns fit. For example, a 260-pixel
    // viewport gives 130-pixel cells. qMax keeps the width at least 1 when the viewport has no
    // width yet. Rows are one font line plus 4 pixels high.
    void resizeEvent(QResizeEvent *e) override {
        QListWidget::resizeEvent(e);
        setGridSize(QSize(qMax(1, viewport()->width() / 2), fontMetrics().height() + 4));
    }
};

QLabel *etiqueta(const QString &text, const char *name, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

// A small button showing the theme's picture, or the sign itself where the theme has none.
QToolButton *botonImagen(const char *tema, const QString &signo, const QString &hint, const char *name,
                         QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    const QString nombreTema = QString::fromLatin1(tema);
    // When the theme has no such icon, the text sign is shown instead, bold and 16 pixels high so
    // it reads clearly in the 24 by 24 button.
    if (QIcon::hasThemeIcon(nombreTema)) {
        b->setIcon(QIcon::fromTheme(nombreTema));
    } else {
        b->setText(signo);
        QFont f = b->font();
        f.setBold(true);
        f.setPixelSize(16);
        b->setFont(f);
    }
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setFixedSize(24, 24);
    return b;
}

// The extension list is kept in this section and key as a single comma-joined text.
const char *const kMisc = "Misc";
const char *const kExtensiones = "Extensions";

} // namespace

TFAsosciarExtensiones::TFAsosciarExtensiones(Configuracion &config, QWidget *owner)
    : QDialog(owner), config_(config) {
    setObjectName(QStringLiteral("FAsosciarExtensiones"));
    setWindowTitle(QStringLiteral("Associate file extensions"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    Label1 = etiqueta(
        QStringLiteral("Press the button to associate this application with the extensions included in the list"),
        "Label1", this);
    Label2 = etiqueta(QStringLiteral("By doing this, you can double click your database file and it will de open "
                                     "with Tarnwick"),
                      "Label2", this);
    BitBtn1 = botonImagen("list-add", QStringLiteral("+"), QStringLiteral("Add extension"), "BitBtn1", this);
    // U+2212 is the minus sign, shown when the theme has no "list-remove" icon.
    BitBtn2 = botonImagen("list-remove", QString(QChar(0x2212)), QStringLiteral("Remove extension"), "BitBtn2", this);
    LBExtensiones = new ListaDosColumnas(this);
    LBExtensiones->setObjectName(QStringLiteral("LBExtensiones"));
    LBExtensiones->setAccessibleName(QStringLiteral("Extensions"));
    LBExtensiones->setSelectionMode(QAbstractItemView::SingleSelection);
    Button2 = new QPushButton(QStringLiteral("Proceed"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAccessibleName(Button2->text());

    QWidget *panel = CrearPanelInferior(this, "Panel1");
    panel->setFixedHeight(41);
    Button1 = new QPushButton(QStringLiteral("Close"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(Button1->text());
    // With autoDefault off, neither button becomes the default when it takes the focus, so Enter
    // does not run Proceed by accident.
    for (QPushButton *b : {Button1, Button2}) {
        b->setMinimumWidth(75);
        b->setAutoDefault(false);
    }
    auto *barra = new QHBoxLayout(panel);
    barra->setContentsMargins(8, 8, 8, 8);
    barra->addStretch(1);
    barra->addWidget(Button1);

    auto *cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(8, 8, 8, 6);
    cuerpo->setSpacing(6);
    cuerpo->addWidget(Label1);
    cuerpo->addWidget(Label2);
    auto *lista = new QHBoxLayout;
    auto *botones = new QVBoxLayout;
    botones->setSpacing(4);
    botones->addWidget(BitBtn1);
    botones->addWidget(BitBtn2);
    botones->addStretch(1);
    lista->addLayout(botones);
    lista->addWidget(LBExtensiones, 1);
    cuerpo->addLayout(lista, 1);
    auto *proceder = new QHBoxLayout;
    proceder->addStretch(1);
    proceder->addWidget(Button2);
    cuerpo->addLayout(proceder);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addLayout(cuerpo, 1);
    v->addWidget(panel);
    setFixedSize(288, 274);

    // The registry is made by this stored factory only when Proceed is clicked with a non-empty
    // list. It is built from the program's own path and the icon resource.
    CrearRegistro = [] {
        return RegistroDelSistema(QCoreApplication::applicationFilePath(), QStringLiteral(":/tarnwick/tarnwick256.png"));
    };

    connect(BitBtn1, &QToolButton::clicked, this, comando([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QToolButton::clicked, this, comando([this] { BitBtn2Click(); }));
    connect(Button2, &QPushButton::clicked, this, comando([this] { Button2Click(); }));
    // Close rejects the dialog, but FormClose still saves the list after it.
    connect(Button1, &QPushButton::clicked, this, [this] { reject(); });
}

// FormShow loads the saved list before the dialog is shown, and FormClose saves it after the
// dialog closes in any way. Additions and removals therefore persist even when Proceed is never
// clicked.
int TFAsosciarExtensiones::Ejecutar() {
    FormShow();
    const int r = prompts().ejecutar(*this);
    FormClose();
    return r;
}

// The list's texts are returned in display order, which is the order saved and associated.
QStringList TFAsosciarExtensiones::extensiones() const {
    QStringList out;
    for (int i = 0; i < LBExtensiones->count(); ++i)
        out << LBExtensiones->item(i)->text();
    return out;
}

void TFAsosciarExtensiones::FormShow() {
    // An empty stored text leaves the list empty instead of adding one blank entry.
    const QString guardadas = config_.leerTexto(QString::fromLatin1(kMisc), QString::fromLatin1(kExtensiones));
    if (guardadas.isEmpty())
        return;
    QStringList piezas;
    // The stored text is cut at its commas, and the pieces are added as entries.
    SepararLista(guardadas, QStringLiteral(","), &piezas);
    LBExtensiones->addItems(piezas);
}

void TFAsosciarExtensiones::FormClose() {
    QString unidas;
    // Each extension is followed by a comma before QuitarUltimaComa is called. ".db" and ".sqlite"
    // become ".db,.sqlite," first. An empty list passes an empty text.
    for (const QString &e : extensiones())
        unidas += e + QLatin1Char(',');
    config_.escribirTexto(QString::fromLatin1(kMisc), QString::fromLatin1(kExtensiones), QuitarUltimaComa(unidas));
}

// The typed text is trimmed, and blank input adds nothing. A dot is prepended unless the text
// already starts with one: "db" becomes ".db", while ".db" stays as it is and "a.db" becomes
// ".a.db". Duplicates are not checked.
void TFAsosciarExtensiones::BitBtn1Click() {
    QString ext =
        prompts().entrada(QStringLiteral("Add new extension to the list"), QStringLiteral("File extension"), QString())
            .trimmed();
    if (ext.isEmpty())
        return;
    if (ext.indexOf(QLatin1Char('.')) != 0)
        ext.prepend(QLatin1Char('.'));
    LBExtensiones->addItem(ext);
}

void TFAsosciarExtensiones::BitBtn2Click() {
    QListWidgetItem *item = LBExtensiones->currentItem();
    // An entry is removed only when the current item is also selected. Deleting a QListWidgetItem
    // takes it out of the list.
    if (item && item->isSelected())
        delete item;
}

void TFAsosciarExtensiones::Button2Click() {
    {
        CursorEspera espera;
        const QStringList lista = extensiones();
        if (!lista.isEmpty()) {
            // One registry serves every extension in the list. An empty list makes none, yet the
            // completion message is still shown.
            const std::unique_ptr<RegistroAsociaciones> registro = CrearRegistro();
            for (const QString &e : lista)
                AsociarExtension(e, *registro);
        }
    }
    prompts().mensaje(QStringLiteral("Association complete"));
}
