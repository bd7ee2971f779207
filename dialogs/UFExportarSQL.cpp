// The SQL script export dialog (see UFExportarSQL.h).
#include "dialogs/UFExportarSQL.h"

#include "common/ScriptSQL.h"
#include "common/UComun.h"
#include "data/SqliteConnection.h"
#include "dialogs/ComunDialogos.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/ListaMarcable.h"
#include "widgets/Prompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// A check list whose items fill `columnas` columns of equal width, top to bottom and then
// across, scrolling sideways when they do not fit. A name too long for its column loses
// its middle, so names that differ only at their end still read apart.
class ListaEnColumnas : public ListaMarcable {
public:
    // ListaEnColumnas lays a check list out in equal columns and measures its grid again whenever
    // it is resized. TFExportarSQL builds the export window around one such list of three columns
    // and fills it with the connection's table names. Start Export hands the checked tables, the
    // three options and the file name to ExportarScriptSQL. During the export the inputs are
    // disabled, and a progress callback, limited in how often it runs, writes the table and its
    // row count and lets events through. A close request is only recorded then, and a Fin guard
    // restores the controls on every way out.
    ListaEnColumnas(int columnas, QWidget *parent) : ListaMarcable(parent), columnas_(columnas) {
        setTextElideMode(Qt::ElideMiddle);
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    // The cell is a column's share of the viewport, at least 40 pixels wide, and one row tall: the
    // first item's height, or the font height plus 4 for an empty list. Example: a 450-pixel
    // viewport with 3 columns gives 150-pixel cells, and with top-to-bottom flow and wrapping the
    // items fill each column down before moving right.
    void ajustar() {
        const int alto = count() > 0 ? sizeHintForRow(0) : fontMetrics().height() + 4;
        setGridSize(QSize(qMax(40, viewport()->width() / columnas_), qMax(alto, fontMetrics().height() + 4)));
    }

protected:
    void resizeEvent(QResizeEvent *e) override {
        // The base resize runs first so the viewport already has its new width when ajustar()
        // divides it.
        QListWidget::resizeEvent(e);
        ajustar();
    }

private:
    int columnas_;
};

// How often the window repaints during an export.
constexpr qint64 kMsEntreRepintados = 40;

} // namespace

TFExportarSQL::TFExportarSQL(SqliteConnection &conn, QWidget *owner) : QDialog(owner), conn_(conn) {
    PrepararDialogo(this, "FExportarSQL", QStringLiteral("Export to SQL Script File"));
    setSizeGripEnabled(true);

    Label1 = new QLabel(QStringLiteral("Destination File:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditNombreArchivo = new QLineEdit(this);
    EditNombreArchivo->setObjectName(QStringLiteral("EditNombreArchivo"));
    EditNombreArchivo->setAccessibleName(QStringLiteral("Destination File:"));
    Label1->setBuddy(EditNombreArchivo);
    BElegirArchivo = new QPushButton(QStringLiteral("..."), this);
    BElegirArchivo->setObjectName(QStringLiteral("BElegirArchivo"));
    BElegirArchivo->setAccessibleName(QStringLiteral("Choose destination file"));
    BElegirArchivo->setToolTip(QStringLiteral("Choose destination file"));
    BElegirArchivo->setFixedWidth(30);

    GroupBox1 = new QGroupBox(QStringLiteral(" Export Options "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CBEstructura = new QCheckBox(QStringLiteral("Structure"), GroupBox1);
    CBEstructura->setObjectName(QStringLiteral("CBEstructura"));
    CBData = new QCheckBox(QStringLiteral("Data"), GroupBox1);
    CBData->setObjectName(QStringLiteral("CBData"));
    CBIncluirTransaccion = new QCheckBox(QStringLiteral("Include Transaccion"), GroupBox1);
    CBIncluirTransaccion->setObjectName(QStringLiteral("CBIncluirTransaccion"));
    // All three options start checked, so the default script holds structure and data inside a
    // transaction.
    for (QCheckBox *c : {CBEstructura, CBData, CBIncluirTransaccion})
        c->setChecked(true);
    auto *opciones = new QHBoxLayout(GroupBox1);
    opciones->addWidget(CBEstructura);
    opciones->addWidget(CBData);
    opciones->addWidget(CBIncluirTransaccion);
    opciones->addStretch(1);

    Label2 = new QLabel(QStringLiteral("Tables"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Kept as its own type as well as CLBTablas so the constructor can call ajustar() on it at the
    // end.
    auto *lista = new ListaEnColumnas(3, this);
    CLBTablas = lista;
    CLBTablas->setObjectName(QStringLiteral("CLBTablas"));
    CLBTablas->setAccessibleName(QStringLiteral("Tables"));
    Label2->setBuddy(CLBTablas);
    LabelProgreso = new QLabel(this);
    LabelProgreso->setObjectName(QStringLiteral("LabelProgreso"));
    LabelProgreso->setTextFormat(Qt::PlainText);

    Button2 = new QPushButton(QStringLiteral("Start Export"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Cancel"));
    Button1->setObjectName(QStringLiteral("Button1"));
    QWidget *panel = CrearPanelBotones(this, "Panel1", {Button2, Button1});

    auto *destino = new QHBoxLayout;
    destino->addWidget(EditNombreArchivo, 1);
    destino->addWidget(BElegirArchivo);
    auto *cuerpo = new QVBoxLayout;
    cuerpo->addWidget(Label1);
    cuerpo->addLayout(destino);
    cuerpo->addWidget(GroupBox1);
    cuerpo->addWidget(Label2);
    cuerpo->addWidget(CLBTablas, 1);
    cuerpo->addWidget(LabelProgreso);
    MontarDialogo(this, cuerpo, panel);

    connect(BElegirArchivo, &QPushButton::clicked, this, comando([this] { BElegirArchivoClick(); }));
    connect(Button2, &QPushButton::clicked, this, comando([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    resize(480, 400);
    // Filled after resize() so the list is laid out at its starting size before being measured.
    FormCreate();
    // Called after FormCreate so sizeHintForRow(0) measures a real item rather than falling back
    // to the font height.
    lista->ajustar();
}

void TFExportarSQL::FormCreate() {
    // Cleared first so a second call lists each table once instead of adding them again.
    CLBTablas->clear();
    for (const QString &tabla : conn_.tableNames())
        CLBTablas->agregar(tabla)->setToolTip(tabla); // a long name is cut short in its column
}

void TFExportarSQL::BElegirArchivoClick() {
    FileDialogOptions o;
    o.defaultExt = QStringLiteral("sql");
    // The save dialog is asked not to prompt about overwriting an existing file.
    o.overwritePrompt = false;
    const QString path = prompts().guardarArchivo(o);
    if (!path.isEmpty())
        EditNombreArchivo->setText(path);
}

void TFExportarSQL::habilitarEntradas(bool on) {
    // Button1 is left out so Cancel stays usable during the export. Disabling GroupBox1 also
    // disables the three check boxes inside it.
    for (QWidget *w : std::initializer_list<QWidget *>{EditNombreArchivo, BElegirArchivo, GroupBox1, CLBTablas, Button2})
        w->setEnabled(on);
}

void TFExportarSQL::Button2Click() {
    if (Recortar(EditNombreArchivo->text()).isEmpty()) {
        prompts().mensaje(QStringLiteral("Please select a destination file"));
        return;
    }
    // The aggregate takes the options in the order structure, data, transaction.
    const OpcionesScript opciones{CBEstructura->isChecked(), CBData->isChecked(), CBIncluirTransaccion->isChecked()};
    const QStringList tablas = CLBTablas->marcados();
    // A script of no table is only a transaction around nothing: nobody asks for that.
    if (tablas.isEmpty()) {
        prompts().mensaje(QStringLiteral("No table is checked."));
        return;
    }

    // Started before the export, so the first progress call within 40 ms is skipped as well.
    QElapsedTimer reloj;
    reloj.start();
    // Captures by reference, so it is only valid while ExportarScriptSQL runs. Example: calls at
    // 10, 45 and 60 ms repaint only at 45 ms, and the clock restarts there, so the next repaint
    // waits until 85 ms.
    const auto progreso = [&](const QString &tabla, qint64 filas) {
        if (reloj.elapsed() < kMsEntreRepintados)
            return;
        reloj.restart();
        LabelProgreso->setText(QStringLiteral("Exporting ") + tabla + QStringLiteral(": ") +
                               QLocale().toString(filas) + QStringLiteral(" rows"));
        // Lets a Cancel click or the close box reach reject(), which only records the request
        // while exportando_ is set.
        QCoreApplication::processEvents();
    };

    // The rest of the dialog stays still while the export runs; Cancel (and the close
    // box) close it once the export is over.
    exportando_ = true;
    // Cleared so a request left from an earlier run cannot close the dialog after this one.
    cerrarAlTerminar_ = false;
    habilitarEntradas(false);
    // Its destructor runs on every way out of this method, including an exception from
    // ExportarScriptSQL. It re-enables the inputs and clears the progress text, and it closes the
    // dialog only if a close request is still pending.
    struct Fin {
        TFExportarSQL *d;
        ~Fin() {
            d->exportando_ = false;
            d->habilitarEntradas(true);
            d->LabelProgreso->clear();
            if (d->cerrarAlTerminar_)
                d->QDialog::reject();
        }
    } fin{this};
    ResumenScript resumen;
    {
        // The wait cursor lives only for the export's scope, so the normal cursor is back before
        // any message below appears.
        CursorEspera espera;
        resumen = ExportarScriptSQL(conn_, tablas, opciones, EditNombreArchivo->text(), progreso);
    }
    // After a normal end the pending close request is dropped and the dialog is accepted below
    // instead; only when the export throws does Fin still act on it.
    cerrarAlTerminar_ = false;
    // The script is no copy of the whole database: say what it leaves out.
    const QString faltan = MensajeNoExportado(resumen);
    if (!faltan.isEmpty())
        prompts().mensaje(faltan);
    // Accepted even when some objects were left out; the message above has already told the user
    // which.
    accept();
}

void TFExportarSQL::Button1Click() { reject(); }

void TFExportarSQL::reject() {
    // While exporting, closing is only recorded; Fin in Button2Click performs it when the export
    // ends by an exception.
    if (exportando_) {
        cerrarAlTerminar_ = true;
        return;
    }
    QDialog::reject();
}
