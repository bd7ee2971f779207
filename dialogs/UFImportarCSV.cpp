// The "Import CSV" dialog (see UFImportarCSV.h).
#include "dialogs/UFImportarCSV.h"

#include "data/AppError.h"
#include "data/Comillas.h"
#include "data/SqliteConnection.h"
#include "dialogs/ComunDialogos.h"
#include "dialogs/ControlesCSV.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <sqlite3.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// A reading that takes longer than this shows its count.
constexpr qint64 kMsAntesDeContar = 500;
// Preview columns are at least as wide as their type list and its line.
constexpr int kAnchoMinimoColumna = 150;
// Reads a CSV file with the chosen options into an AnalisisCSV in Analizar, then builds, in
// construirColumnas, one combo box and one reason label per file column, in a strip under the
// preview grid. Each box offers a type for a new table, or a target column of an existing one.
// actualizarVista and actualizarMotivo show how each value would be stored. BImportarClick turns
// the choices into a PlanImportacion and runs ImportarCSV. leyendo_, importando_, releer_,
// cancelar_ and cerrarAlTerminar_ coordinate reading, importing and closing while events are let
// through. analisis_, resumen_, modoExistente_ and destino_ must agree with CBColumnas, so any
// change to the file, the header option or the table rebuilds the strip.
constexpr int kAnchoMaximoColumna = 320;

// Always the first item of a target box for an existing table, so index 0 means "not imported" and
// index i names destino_[i - 1].
const QString kSaltar = QStringLiteral("(skip)");

// A cell's text on one line: line breaks as ↵.
QString unaLinea(QString s) {
    // Cut to 200 characters plus one marker character before the breaks are replaced, so a long
    // cell costs little to draw.
    if (s.size() > 200) s = s.left(200) + QChar(0x2026);
    // CRLF is replaced as a pair before the lone characters, so "a\r\nb" becomes one arrow between
    // a and b, not two.
    s.replace(QLatin1String("\r\n"), QString(QChar(0x21B5)));
    s.replace(QLatin1Char('\r'), QChar(0x21B5));
    s.replace(QLatin1Char('\n'), QChar(0x21B5));
    return s;
}

// What the user can tell apart about the file: where it is and when it was written.
QString huella(const QString &archivo) {
    const QFileInfo fi(archivo);
    // Size and modification time in milliseconds, joined by '@'. A file rewritten with a different
    // size or a later time gives another string, which BImportarClick compares with huellaLeida_.
    return QString::number(fi.size()) + QLatin1Char('@') + QString::number(fi.lastModified().toMSecsSinceEpoch());
}

} // namespace

TFImportarCSV::TFImportarCSV(SqliteConnection &conn, QWidget *owner, const QString &archivo)
    : QDialog(owner), conn_(conn) {
    PrepararDialogo(this, "FImportarCSV", QStringLiteral("Import CSV"));
    setSizeGripEnabled(true);

    auto etiqueta = [this](const QString &texto, const char *nombre, QWidget *buddy) {
        return EtiquetaDe(this, texto, nombre, buddy);
    };

    EditArchivo = NombrarControl(new QLineEdit(this), "EditArchivo", QStringLiteral("File"));
    BElegirArchivo = NombrarControl(new QPushButton(QStringLiteral("..."), this), "BElegirArchivo",
                                    QStringLiteral("Choose the CSV file"));
    BElegirArchivo->setToolTip(QStringLiteral("Choose the CSV file"));
    BElegirArchivo->setFixedWidth(30);
    BElegirArchivo->setAutoDefault(false);

    CBTabla = NombrarControl(new QComboBox(this), "CBTabla", QStringLiteral("Table"));
    CBTabla->setEditable(true);
    // Names typed by the user are never added to the list, so the list keeps showing only the
    // tables that exist.
    CBTabla->setInsertPolicy(QComboBox::NoInsert);
    CBTabla->lineEdit()->setAccessibleName(QStringLiteral("Table"));
    tablas_ = conn_.tableNames();
    CBTabla->addItems(tablas_);
    // Starts with no table so Analizar sees an empty name and puts the name suggested from the
    // file there.
    CBTabla->setCurrentIndex(-1);
    CBTabla->setMinimumWidth(200);

    CBSeparador = NombrarControl(new QComboBox(this), "CBSeparador", QStringLiteral("Separator"));
    LlenarSeparadores(CBSeparador, true);
    EditSeparador = NombrarControl(new QLineEdit(this), "EditSeparador", QStringLiteral("Other separator"));
    EditSeparador->setMaxLength(1);
    EditSeparador->setFixedWidth(30);
    EditSeparador->setEnabled(false);
    LabelSeparador = NombrarControl(new QLabel(this), "LabelSeparador", QStringLiteral("Separator found"));
    CBComilla = NombrarControl(new QComboBox(this), "CBComilla", QStringLiteral("Quote"));
    LlenarComillas(CBComilla);
    CBCodificacion = NombrarControl(new QComboBox(this), "CBCodificacion", QStringLiteral("Encoding"));
    CBCodificacion->addItem(QStringLiteral("Auto"), int(CodificacionCSV::Auto));
    CBCodificacion->addItem(QStringLiteral("UTF-8"), int(CodificacionCSV::Utf8));
    CBCodificacion->addItem(QStringLiteral("UTF-16"), int(CodificacionCSV::Utf16));
    CBCodificacion->addItem(QStringLiteral("Latin-1"), int(CodificacionCSV::Latin1));
    LabelCodificacion = NombrarControl(new QLabel(this), "LabelCodificacion", QStringLiteral("Encoding read"));
    CBCabecera = NombrarControl(new QCheckBox(QStringLiteral("&First line holds the column names"), this), "CBCabecera",
                                QStringLiteral("First line holds the column names"));
    CBVaciosNull = NombrarControl(new QCheckBox(QStringLiteral("Empty fields as &NULL"), this), "CBVaciosNull",
                                  QStringLiteral("Empty fields as NULL"));

    GridVista = NombrarControl(new QTableWidget(this), "GridVista", QStringLiteral("Preview"));
    GridVista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridVista->setTabKeyNavigation(false);
    GridVista->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    GridVista->setWordWrap(false);
    GridVista->verticalHeader()->setDefaultSectionSize(GridVista->fontMetrics().height() + 6);

    PanelColumnas = NombrarControl(new QScrollArea(this), "PanelColumnas", QStringLiteral("Column types"));
    PanelColumnas->setFrameShape(QFrame::NoFrame);
    PanelColumnas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PanelColumnas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PanelColumnas->setWidgetResizable(false);
    // A spacer as wide as the grid's row header plus frame, so each type box sits straight under
    // its grid column.
    margenColumnas_ = new QWidget(this);

    LabelEstado = NombrarControl(new QLabel(this), "LabelEstado", QStringLiteral("Status"));
    LabelEstado->setTextFormat(Qt::PlainText);
    LabelEstado->setWordWrap(true);
    BarraProgreso = NombrarControl(new QProgressBar(this), "BarraProgreso", QStringLiteral("Progress"));
    // Per-mille steps: mostrarProgreso maps bytes read to 0–1000, e.g. 250,000 of 1,000,000 bytes
    // gives 250.
    BarraProgreso->setRange(0, 1000);
    BarraProgreso->setTextVisible(false);
    BarraProgreso->setVisible(false);
    LabelProgreso = NombrarControl(new QLabel(this), "LabelProgreso", QStringLiteral("Progress"));
    LabelProgreso->setTextFormat(Qt::PlainText);

    BImportar = NombrarControl(new QPushButton(QStringLiteral("&Import")), "BImportar", QStringLiteral("Import"));
    BCancelar = NombrarControl(new QPushButton(QStringLiteral("&Cancel")), "BCancelar", QStringLiteral("Cancel"));
    QWidget *panel = CrearPanelBotones(this, "Panel1", {BImportar, BCancelar});

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(etiqueta(QStringLiteral("&File:"), "LabelArchivo", EditArchivo), 0, 0);
    auto *fila = new QHBoxLayout;
    fila->addWidget(EditArchivo, 1);
    fila->addWidget(BElegirArchivo);
    grid->addLayout(fila, 0, 1, 1, 5);
    grid->addWidget(etiqueta(QStringLiteral("&Table:"), "LabelTabla", CBTabla), 1, 0);
    grid->addWidget(CBTabla, 1, 1);
    grid->addWidget(etiqueta(QStringLiteral("&Separator:"), "LabelSeparadorTitulo", CBSeparador), 1, 3);
    fila = new QHBoxLayout;
    fila->addWidget(CBSeparador);
    fila->addWidget(EditSeparador);
    fila->addSpacing(6);
    fila->addWidget(LabelSeparador, 1);
    grid->addLayout(fila, 1, 4, 1, 2);
    grid->addWidget(etiqueta(QStringLiteral("&Quote:"), "LabelComilla", CBComilla), 2, 0);
    grid->addWidget(CBComilla, 2, 1);
    grid->addWidget(etiqueta(QStringLiteral("&Encoding:"), "LabelCodificacionTitulo", CBCodificacion), 2, 3);
    fila = new QHBoxLayout;
    fila->addWidget(CBCodificacion);
    fila->addSpacing(6);
    fila->addWidget(LabelCodificacion, 1);
    grid->addLayout(fila, 2, 4, 1, 2);
    fila = new QHBoxLayout;
    fila->addWidget(CBCabecera);
    fila->addSpacing(16);
    fila->addWidget(CBVaciosNull);
    fila->addStretch(1);
    grid->addLayout(fila, 3, 0, 1, 6);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(5, 1);

    auto *columnas = new QHBoxLayout;
    columnas->setSpacing(0);
    columnas->addWidget(margenColumnas_);
    columnas->addWidget(PanelColumnas, 1);
    auto *progreso = new QHBoxLayout;
    progreso->addWidget(BarraProgreso, 1);
    progreso->addWidget(LabelProgreso, 1);

    auto *cuerpo = new QVBoxLayout;
    cuerpo->addLayout(grid);
    cuerpo->addWidget(GridVista, 1);
    cuerpo->addLayout(columnas);
    cuerpo->addWidget(LabelEstado);
    cuerpo->addLayout(progreso);
    MontarDialogo(this, cuerpo, panel);

    setTabOrder(EditArchivo, BElegirArchivo);
    setTabOrder(BElegirArchivo, CBTabla);
    setTabOrder(CBTabla, CBSeparador);
    setTabOrder(CBSeparador, EditSeparador);
    setTabOrder(EditSeparador, CBComilla);
    setTabOrder(CBComilla, CBCodificacion);
    setTabOrder(CBCodificacion, CBCabecera);
    setTabOrder(CBCabecera, CBVaciosNull);
    setTabOrder(CBVaciosNull, GridVista);

    connect(BElegirArchivo, &QPushButton::clicked, this, comando([this] { BElegirArchivoClick(); }));
    connect(BImportar, &QPushButton::clicked, this, comando([this] { BImportarClick(); }));
    connect(BCancelar, &QPushButton::clicked, this, [this] { BCancelarClick(); });
    connect(EditArchivo, &QLineEdit::editingFinished, this, comando([this] {
                // editingFinished also fires on Enter or on leaving the box with the text
                // unchanged; the comparison avoids reading the same file again.
                if (EditArchivo->text() != archivoLeido_) Analizar();
            }));
    connect(CBSeparador, qOverload<int>(&QComboBox::currentIndexChanged), this, comando([this] {
                EditSeparador->setEnabled(CBSeparador->currentData().toInt() < 0);
                // Choosing the "other" separator with an empty box only moves the focus there;
                // typing a character then triggers Analizar through textEdited.
                if (CBSeparador->currentData().toInt() < 0 && EditSeparador->text().isEmpty()) {
                    EditSeparador->setFocus();
                    return;
                }
                Analizar();
            }));
    connect(EditSeparador, &QLineEdit::textEdited, this, comando([this] { Analizar(); }));
    connect(CBComilla, qOverload<int>(&QComboBox::currentIndexChanged), this, comando([this] { Analizar(); }));
    connect(CBCodificacion, qOverload<int>(&QComboBox::currentIndexChanged), this, comando([this] { Analizar(); }));
    connect(CBCabecera, &QCheckBox::clicked, this, comando([this] {
                // clicked comes only from the user, not from setChecked in Analizar. From here on
                // the file's header guess no longer overrides the box. The summaries are
                // recomputed from the stored analysis without reading the file again, and the
                // strip is rebuilt because names and types depend on the header row.
                cabeceraTocada_ = true;
                if (analisis_) resumen_ = analisis_->resumen(CBCabecera->isChecked());
                construirColumnas();
            }));
    connect(CBVaciosNull, &QCheckBox::toggled, this, comando([this] {
                // Only the reasons and the preview depend on the empty-as-NULL choice, so the
                // strip is kept and the user's column choices survive.
                for (int c = 0; c < int(LabelMotivos.size()); ++c) actualizarMotivo(c);
                actualizarVista();
            }));
    connect(CBTabla, &QComboBox::currentTextChanged, this, comando([this] {
                // Rebuilt only when the name switches between new and existing table, or names
                // another existing table than the strip was built for, e.g. typing "Ord" then
                // "Orders" when Orders exists; otherwise only the status line changes.
                if (esTablaExistente() != modoExistente_ || (modoExistente_ && destinoDe_.compare(tablaElegida(), Qt::CaseInsensitive) != 0))
                    construirColumnas();
                actualizarEstado();
            }));
    // The strip follows the grid: a column resized in the header, or a wider row header, resizes
    // the matching boxes and the spacer.
    connect(GridVista->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { sincronizarAnchos(); });
    connect(GridVista->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] { sincronizarAnchos(); });
    // Scrolling is linked both ways. setValue emits valueChanged only when the value changes, so
    // the pair settles instead of looping.
    connect(GridVista->horizontalScrollBar(), &QScrollBar::valueChanged, PanelColumnas->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(PanelColumnas->horizontalScrollBar(), &QScrollBar::valueChanged, GridVista->horizontalScrollBar(),
            &QScrollBar::setValue);

    resize(820, 600);
    // Builds the empty strip and status before any file is read; a file passed in is read at once
    // after.
    construirColumnas();
    actualizarEstado();
    if (!archivo.isEmpty()) {
        EditArchivo->setText(archivo);
        Analizar();
    }
}

TFImportarCSV::~TFImportarCSV() {
    // QDialog's destructor hides the children, which moves the headers: nothing of ours
    // may answer then.
    GridVista->horizontalHeader()->disconnect(this);
    GridVista->verticalHeader()->disconnect(this);
}

QString TFImportarCSV::tablaElegida() const { return CBTabla->currentText().trimmed(); }

bool TFImportarCSV::esTablaExistente() const {
    // Compared through MismoNombreSQL, not plain string equality, so the match follows that
    // function's rules for SQL names.
    const QString t = tablaElegida();
    for (const QString &n : tablas_)
        if (MismoNombreSQL(n, t))
            return true;
    return false;
}

void TFImportarCSV::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // The row header's width is final only once the window is shown, so the spacer and box widths
    // are measured again.
    sincronizarAnchos();
}

void TFImportarCSV::BElegirArchivoClick() {
    FileDialogOptions o;
    o.filter = QStringLiteral("CSV files (*.csv,*.tsv,*.txt)|*.csv;*.tsv;*.txt|All files (*.*)|*.*");
    const QString path = prompts().abrirArchivo(o);
    if (path.isEmpty())
        return;
    EditArchivo->setText(path);
    Analizar();
}

void TFImportarCSV::mostrarProgreso(const QString &texto, qint64 leidos, qint64 total) {
    BarraProgreso->setVisible(true);
    // A total of 0 gives an empty bar instead of a division by zero.
    BarraProgreso->setValue(total > 0 ? int(leidos * 1000 / total) : 0);
    LabelProgreso->setText(texto);
}

void TFImportarCSV::Analizar() {
    if (leyendo_) {
        // The reading under way stops at its next look and starts again with these options.
        releer_ = true;
        return;
    }
    archivoLeido_ = EditArchivo->text();
    errorLectura_.clear();
    aviso_.clear();
    // A blank name drops the earlier analysis without reading; construirColumnas then empties the
    // strip and grid and updates the status.
    if (archivoLeido_.trimmed().isEmpty()) {
        analisis_.reset();
        resumen_.clear();
        construirColumnas();
        return;
    }
    leyendo_ = true;
    cancelar_ = false;
    // Import stays off during reading; Fin's actualizarEstado decides afterwards whether it comes
    // back.
    BImportar->setEnabled(false);
    // The destructor runs on every way out below, including the close after a cancel, and hides
    // the bar and refreshes the status.
    struct Fin {
        TFImportarCSV *d;
        ~Fin() {
            d->leyendo_ = false;
            d->BarraProgreso->setVisible(false);
            d->LabelProgreso->clear();
            d->actualizarEstado();
        }
    } fin{this};
    std::unique_ptr<AnalisisCSV> nuevo;
    QString error;
    // Each pass reads the options again from the controls, so changes made while the last pass let
    // events through are used.
    do {
        releer_ = false;
        error.clear();
        nuevo.reset();
        // Taken again on every pass because the file name may have been edited while events were
        // let through.
        archivoLeido_ = EditArchivo->text();
        OpcionesLecturaCSV o;
        o.separador = SeparadorElegido(CBSeparador, EditSeparador);
        if (CBSeparador->currentData().toInt() < 0 && o.separador == 0) {
            error = QStringLiteral("Type one character as the separator.");
            // An error ends the loop at once; it is shown through errorLectura_ and leaves no
            // analysis.
            break;
        }
        o.comilla = ComillaElegida(CBComilla);
        if (o.separador != 0 && o.separador == o.comilla) {
            error = QStringLiteral("The separator cannot be the quote.");
            break;
        }
        o.codificacion = CodificacionCSV(CBCodificacion->currentData().toInt());
        QElapsedTimer reloj;
        reloj.start();
        AvisosCSV avisos;
        avisos.atender = [this] {
            QCoreApplication::processEvents();
            return !releer_ && !cancelar_;
        };
        // Counts appear only after 500 ms, so a quick reading never flashes the bar.
        avisos.progreso = [&](qint64 filas, qint64 leidos, qint64 total) {
            if (reloj.elapsed() >= kMsAntesDeContar)
                mostrarProgreso(TextoFilas(QStringLiteral("Reading"), filas), leidos, total);
        };
        try {
            nuevo = std::make_unique<AnalisisCSV>(AnalizarCSV(archivoLeido_, o, avisos));
        } catch (const AppError &e) {
            error = e.texto();
        }
        // A stopped reading is discarded; the loop reads again if releer_ asked for it.
        if (nuevo && nuevo->cancelado)
            nuevo.reset();
    } while (releer_ && !cancelar_);

    // On Cancel the previous analysis, error and columns stay as they were. If Cancel came through
    // BCancelarClick, the dialog also closes.
    if (cancelar_) {
        if (cerrarAlTerminar_) {
            cerrarAlTerminar_ = false;
            QDialog::reject();
        }
        return;
    }
    analisis_ = std::move(nuevo);
    errorLectura_ = error;
    if (analisis_) {
        huellaLeida_ = huella(archivoLeido_);
        // The file's own guess about a header row applies only until the user has clicked the box
        // once.
        if (!cabeceraTocada_) CBCabecera->setChecked(analisis_->pareceCabecera);
        resumen_ = analisis_->resumen(CBCabecera->isChecked());
        // "found:" is shown only when the separator item with data 0 lets the reader choose it.
        LabelSeparador->setText(CBSeparador->currentData().toInt() == 0
                                    ? QStringLiteral("found: ") + NombreSeparador(analisis_->opciones.separador)
                                    : QString());
        LabelCodificacion->setText(QStringLiteral("read as ") + NombreCodificacion(analisis_->codificacion));
        // The table's name follows the file until the user types one of their own.
        const QString sugerido = NombreTablaDeArchivo(archivoLeido_);
        // The suggestion replaces the name only if the box is empty or still shows the last
        // suggestion. A name typed by the user, e.g. "sales", stays when another file is read. The
        // signal blocker avoids a rebuild here because one follows below.
        if (tablaElegida().isEmpty() || tablaElegida() == tablaSugerida_) {
            const QSignalBlocker bloqueo(CBTabla);
            CBTabla->setCurrentText(sugerido);
        }
        tablaSugerida_ = sugerido;
    } else {
        resumen_.clear();
        LabelSeparador->clear();
        LabelCodificacion->clear();
    }
    construirColumnas();
}

void TFImportarCSV::construirColumnas() {
    // Old boxes are cut off from this dialog before they are deleted, so none of their signals
    // reaches handlers indexing the vectors being emptied.
    for (QComboBox *cb : CBColumnas) cb->disconnect(this);
    CBColumnas.clear();
    LabelMotivos.clear();
    // Deleting the old strip also deletes every box and reason label it held; a fresh strip is
    // installed below.
    delete PanelColumnas->takeWidget();
    tiraColumnas_ = new QWidget;
    tiraColumnas_->setObjectName(QStringLiteral("TiraColumnas"));
    PanelColumnas->setWidget(tiraColumnas_);
    filaColumnas_ = new QHBoxLayout(tiraColumnas_);
    filaColumnas_->setContentsMargins(0, 2, 0, 2);
    filaColumnas_->setSpacing(0);

    // Fixed here for the whole strip; destinoDe_ records which table the targets belong to, for
    // the check on table name changes.
    modoExistente_ = esTablaExistente();
    destino_.clear();
    destinoDe_.clear();
    errorDestino_.clear();
    QStringList nombresDestino;
    if (modoExistente_) {
        destinoDe_ = tablaElegida();
        try {
            destino_ = ColumnasDeDestino(conn_, destinoDe_);
        } catch (const AppError &e) {
            // The error goes to the status line; destino_ stays empty, so every box offers only
            // (skip).
            errorDestino_ = e.texto();
        }
        for (const ColumnaDestino &c : destino_) nombresDestino << c.nombre;
    }

    // No analysis or a failed one gives no columns: an empty strip and an empty grid.
    const int ncol = analisis_ && analisis_->error.isEmpty() ? analisis_->columnas : 0;
    const bool cabecera = CBCabecera->isChecked();
    // With the header box checked, the first stored row supplies the column names instead of data.
    const FilaGuardada *cab = cabecera && analisis_ && !analisis_->primeras.empty() ? &analisis_->primeras.front() : nullptr;
    const QStringList nombres = NombresDeColumnas(cab, ncol);
    const QStringList emparejadas = modoExistente_ ? EmparejarColumnas(cab, ncol, nombresDestino) : QStringList();
    QWidget *anterior = GridVista;
    for (int c = 0; c < ncol; ++c) {
        auto *caja = new QWidget(tiraColumnas_);
        auto *v = new QVBoxLayout(caja);
        v->setContentsMargins(2, 0, 2, 0);
        v->setSpacing(1);
        auto *cb = new QComboBox(caja);
        cb->setObjectName(QStringLiteral("CBColumna%1").arg(c));
        auto *motivo = new QLabel(caja);
        motivo->setObjectName(QStringLiteral("LabelMotivo%1").arg(c));
        motivo->setTextFormat(Qt::PlainText);
        motivo->setWordWrap(true);
        motivo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        motivo->setMinimumHeight(motivo->fontMetrics().height() * 3);
        if (modoExistente_) {
            cb->setAccessibleName(QStringLiteral("Target of column ") + nombres.at(c));
            cb->addItem(kSaltar);
            cb->addItems(nombresDestino);
            const int i = cb->findText(emparejadas.at(c), Qt::MatchFixedString | Qt::MatchCaseSensitive);
            // i is -1 when the suggested match is not in the list; that, and index 0 itself,
            // leaves the column on (skip).
            cb->setCurrentIndex(i > 0 ? i : 0);
        } else {
            cb->setAccessibleName(QStringLiteral("Type of column ") + nombres.at(c));
            for (int t = 0; t < kNumTiposColumna; ++t) cb->addItem(QString::fromLatin1(kTiposColumna[t]));
            // resumen_ must hold a summary for each of the ncol columns; the proposed type is set
            // by its text.
            cb->setCurrentText(ProponerTipo(resumen_.at(size_t(c))).tipo);
        }
        motivo->setAccessibleName(cb->accessibleName() + QStringLiteral(": reason"));
        v->addWidget(cb);
        v->addWidget(motivo, 1);
        filaColumnas_->addWidget(caja);
        CBColumnas.push_back(cb);
        LabelMotivos.push_back(motivo);
        // Tab order runs from the grid through each box left to right.
        setTabOrder(anterior, cb);
        anterior = cb;
        // c is captured by value, so each box updates its own column.
        connect(cb, qOverload<int>(&QComboBox::currentIndexChanged), this, comando([this, c] {
                    actualizarMotivo(c);
                    actualizarVista();
                }));
    }
    filaColumnas_->addStretch(1);
    // The reasons are filled only after every box exists, since actualizarMotivo returns early for
    // a column without one.
    for (int c = 0; c < ncol; ++c) actualizarMotivo(c);

    GridVista->setColumnCount(ncol);
    GridVista->setHorizontalHeaderLabels(nombres);
    for (int c = 0; c < ncol; ++c)
        GridVista->horizontalHeaderItem(c)->setToolTip(nombres.at(c));
    // The cells are filled before resizeColumnsToContents, so widths are measured on real
    // contents.
    actualizarVista();
    GridVista->resizeColumnsToContents();
    for (int c = 0; c < ncol; ++c)
        GridVista->setColumnWidth(c, qBound(kAnchoMinimoColumna, GridVista->columnWidth(c), kAnchoMaximoColumna));
    sincronizarAnchos();
    actualizarEstado();
}

void TFImportarCSV::sincronizarAnchos() {
    // Null until the first construirColumnas, which runs after signals that call this are already
    // connected.
    if (!tiraColumnas_)
        return;
    margenColumnas_->setFixedWidth(GridVista->verticalHeader()->width() + GridVista->frameWidth());
    int total = 0;
    for (size_t c = 0; c < CBColumnas.size(); ++c) {
        const int w = GridVista->columnWidth(int(c));
        CBColumnas[c]->parentWidget()->setFixedWidth(w);
        total += w;
    }
    tiraColumnas_->adjustSize();
    // The strip is exactly as wide as the grid's columns, e.g. 150 and 200 give 350, and at least
    // 1 pixel with no columns, so both scroll bars cover the same range.
    tiraColumnas_->resize(qMax(total, 1), tiraColumnas_->sizeHint().height());
    PanelColumnas->setFixedHeight(tiraColumnas_->sizeHint().height());
    // Copied here because the strip was just rebuilt or resized and would otherwise start at the
    // left.
    PanelColumnas->horizontalScrollBar()->setValue(GridVista->horizontalScrollBar()->value());
}

void TFImportarCSV::actualizarMotivo(int c) {
    // Called for every index after a rebuild and from the NULL toggle; columns without a box or a
    // summary are skipped.
    if (size_t(c) >= CBColumnas.size() || size_t(c) >= resumen_.size())
        return;
    const ResumenColumna &r = resumen_[size_t(c)];
    const bool nulls = CBVaciosNull->isChecked();
    QString texto;
    if (!modoExistente_) {
        texto = DescribirTipo(r, CBColumnas[size_t(c)]->currentText(), nulls);
    } else if (CBColumnas[size_t(c)]->currentIndex() <= 0) {
        texto = QStringLiteral("Not imported");
    } else {
        const ColumnaDestino &d = destino_.at(size_t(CBColumnas[size_t(c)]->currentIndex() - 1));
        // A target column without a declared type is described as BLOB would store it, and is
        // labelled "(no type)".
        texto = DescribirTipo(r, d.tipo.isEmpty() ? QStringLiteral("BLOB") : d.tipo, nulls,
                              d.tipo.isEmpty() ? QStringLiteral("(no type)") : d.tipo);
    }
    LabelMotivos[size_t(c)]->setText(texto);
    LabelMotivos[size_t(c)]->setToolTip(texto);
}

void TFImportarCSV::actualizarVista() {
    GridVista->clearContents();
    if (!analisis_ || !analisis_->error.isEmpty()) {
        GridVista->setRowCount(0);
        return;
    }
    const bool cabecera = CBCabecera->isChecked();
    const auto &primeras = analisis_->primeras;
    // The header row, when checked, is left out, so the preview shows at most kFilasVistaPrevia
    // data rows from the second stored row on.
    const size_t desde = cabecera && !primeras.empty() ? 1 : 0;
    const size_t hasta = qMin(primeras.size(), desde + size_t(kFilasVistaPrevia));
    const std::vector<FilaGuardada> filas(primeras.begin() + qsizetype(desde), primeras.begin() + qsizetype(hasta));
    QStringList tipos;
    for (size_t c = 0; c < CBColumnas.size(); ++c) {
        if (!modoExistente_) {
            tipos << CBColumnas[c]->currentText();
        } else if (CBColumnas[c]->currentIndex() <= 0) {
            // An empty type for a skipped column.
            tipos << QString();
        } else {
            const QString t = destino_.at(size_t(CBColumnas[c]->currentIndex() - 1)).tipo;
            // A column without a declared type gets an empty, non-null string.
            tipos << (t.isNull() ? QStringLiteral("") : t);
        }
    }
    const auto celdas = VistaAlmacenada(filas, tipos, CBVaciosNull->isChecked());
    GridVista->setRowCount(int(celdas.size()));
    const QColor gris = palette().color(QPalette::Disabled, QPalette::Text);
    for (int r = 0; r < int(celdas.size()); ++r) {
        for (int c = 0; c < int(celdas[size_t(r)].size()); ++c) {
            const CeldaVista &cv = celdas[size_t(r)][size_t(c)];
            auto *item = new QTableWidgetItem;
            // NULL is shown as grey italic text so it is not confused with a cell holding the word
            // NULL.
            if (cv.clase == SQLITE_NULL) {
                item->setText(QStringLiteral("NULL"));
                item->setForeground(gris);
                QFont f = item->font();
                f.setItalic(true);
                item->setFont(f);
            } else {
                item->setText(unaLinea(cv.texto));
                // Class 0 is none of SQLite's type codes; such cells are greyed too.
                if (cv.clase == 0) item->setForeground(gris);
                if (cv.clase == SQLITE_INTEGER || cv.clase == SQLITE_FLOAT)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The tooltip holds the full text, up to 2000 characters, only when the cell's
                // one-line form may hide part of it.
                if (cv.texto.size() > 40 || cv.texto.contains(QLatin1Char('\n')) || cv.texto.contains(QLatin1Char('\r')))
                    item->setToolTip(cv.texto.left(2000));
            }
            GridVista->setItem(r, c, item);
        }
    }
}

void TFImportarCSV::actualizarEstado() {
    QString texto;
    bool error = true;
    // The order decides which problem is shown: a reading error first, then a target error, then
    // the file's own error, then an empty file.
    if (!errorLectura_.isEmpty() || !errorDestino_.isEmpty()) {
        texto = !errorLectura_.isEmpty() ? errorLectura_ : errorDestino_;
    } else if (!analisis_) {
        // Before any file is chosen the line only asks for one and is not coloured as an error.
        texto = EditArchivo->text().trimmed().isEmpty() ? QStringLiteral("Choose the CSV file to import.") : QString();
        error = false;
    } else if (!analisis_->error.isEmpty()) {
        texto = analisis_->error + QStringLiteral(" Nothing can be imported from this file.");
    } else if (analisis_->registros == 0) {
        texto = QStringLiteral("The file holds no rows.");
    } else {
        error = false;
        const qint64 filas = analisis_->filasDeDatos(CBCabecera->isChecked());
        // Counts use the user's locale, and the header row is not counted as a row, e.g. "3 rows,
        // 1 column, into a new table …".
        texto = QLocale().toString(filas) + (filas == 1 ? QStringLiteral(" row, ") : QStringLiteral(" rows, ")) +
                QLocale().toString(analisis_->columnas) +
                (analisis_->columnas == 1 ? QStringLiteral(" column") : QStringLiteral(" columns"));
        if (!tablaElegida().isEmpty())
            texto += (modoExistente_ ? QStringLiteral(", into the table ") : QStringLiteral(", into a new table ")) +
                     NombreSQL(tablaElegida(), EstiloNombre::Comillas);
        texto += QLatin1Char('.');
        if (!aviso_.isEmpty()) texto += QLatin1Char(' ') + aviso_;
    }
    LabelEstado->setText(texto);
    QPalette pal = LabelEstado->palette();
    // Problems use a fixed error colour; otherwise the label takes the window's normal text
    // colour.
    pal.setColor(QPalette::WindowText, error ? QColor(0xB0, 0x00, 0x20) : palette().color(QPalette::WindowText));
    LabelEstado->setPalette(pal);
    // Import needs a readable analysis with at least one record, a table name and no reading or
    // import under way.
    BImportar->setEnabled(!ocupado() && analisis_ && analisis_->error.isEmpty() && analisis_->registros > 0 &&
                          !tablaElegida().isEmpty());
}

void TFImportarCSV::habilitarEntradas(bool on) {
    // BCancelar and GridVista are left out, so Cancel still works and the preview can still be
    // scrolled during an import.
    for (QWidget *w : std::initializer_list<QWidget *>{EditArchivo, BElegirArchivo, CBTabla, CBSeparador, EditSeparador,
                                                       CBComilla, CBCodificacion, CBCabecera, CBVaciosNull, PanelColumnas,
                                                       BImportar})
        w->setEnabled(on);
    // The separator box comes back only for the "other" item, even when everything else is enabled
    // again.
    if (on) EditSeparador->setEnabled(CBSeparador->currentData().toInt() < 0);
}

void TFImportarCSV::BImportarClick() {
    if (ocupado())
        return;
    // A file changed since it was read (another program writing it) is read again first.
    if (!analisis_ || EditArchivo->text() != archivoLeido_ || huella(archivoLeido_) != huellaLeida_) {
        Analizar();
        if (!analisis_) return;
    }
    if (!analisis_->error.isEmpty()) {
        prompts().mensaje(analisis_->error);
        return;
    }
    const bool cabecera = CBCabecera->isChecked();
    if (analisis_->filasDeDatos(cabecera) == 0) {
        prompts().mensaje(QStringLiteral("The file holds no rows to import."));
        return;
    }
    const QString tabla = tablaElegida();
    if (tabla.isEmpty()) {
        prompts().mensaje(QStringLiteral("Please type the name of the table."));
        return;
    }

    PlanImportacion plan;
    plan.archivo = archivoLeido_;
    plan.lectura = OpcionesAsentadas(*analisis_);
    plan.cabecera = cabecera;
    plan.vaciosComoNull = CBVaciosNull->isChecked();
    plan.tabla = tabla;
    plan.tablaNueva = !modoExistente_;
    // Safe to take the first stored row here: the check above found data rows.
    const FilaGuardada *cab = cabecera ? &analisis_->primeras.front() : nullptr;
    QStringList cambios;
    const QStringList nombres = NombresDeColumnas(cab, analisis_->columnas);
    if (plan.tablaNueva) {
        plan.nombres = nombres;
        int claves = 0;
        for (size_t c = 0; c < CBColumnas.size(); ++c) {
            const QString tipo = CBColumnas[c]->currentText();
            plan.tipos << tipo;
            // Counted across all columns; two such columns are refused before anything is written.
            if (EsClavePrimaria(tipo)) ++claves;
            // Values that would not be stored as the file writes them are counted per column, for
            // the confirmation below.
            const qint64 n = ValoresQueCambian(resumen_[c], tipo, plan.vaciosComoNull);
            if (n > 0)
                cambios << NombreSQL(nombres.at(int(c)), EstiloNombre::Comillas) + QStringLiteral(": ") +
                               QLocale().toString(n);
        }
        if (claves > 1) {
            prompts().mensaje(QStringLiteral("Only one column can be the INTEGER PRIMARY KEY."));
            return;
        }
    } else {
        std::set<QString> usadas;
        for (size_t c = 0; c < CBColumnas.size(); ++c) {
            const int i = CBColumnas[c]->currentIndex();
            if (i <= 0) {
                // A skipped column gets an empty entry, so plan.destinos stays aligned with the
                // file's columns.
                plan.destinos << QString();
                continue;
            }
            const ColumnaDestino &d = destino_.at(size_t(i - 1));
            // insert fails for a name already used, e.g. file columns A and B both aimed at "id":
            // B is refused.
            if (!usadas.insert(d.nombre).second) {
                prompts().mensaje(QStringLiteral("The column ") + NombreSQL(d.nombre, EstiloNombre::Comillas) +
                                  QStringLiteral(" is the target of more than one column of the file."));
                return;
            }
            plan.destinos << d.nombre;
            const qint64 n = ValoresQueCambian(resumen_[c], d.tipo.isEmpty() ? QStringLiteral("BLOB") : d.tipo,
                                               plan.vaciosComoNull);
            if (n > 0)
                cambios << NombreSQL(nombres.at(int(c)), EstiloNombre::Comillas) + QStringLiteral(": ") +
                               QLocale().toString(n);
        }
        // All columns on (skip) would import nothing, so the import is refused.
        if (usadas.empty()) {
            prompts().mensaje(QStringLiteral("No column of the file goes to a column of the table."));
            return;
        }
    }
    if (!cambios.isEmpty() &&
        !prompts().confirmar(QStringLiteral("Some values will not be stored as the file writes them:\r") +
                             cambios.join(QLatin1Char('\r')) + QStringLiteral("\rImport anyway?")))
        return;

    importando_ = true;
    cancelar_ = false;
    cerrarAlTerminar_ = false;
    habilitarEntradas(false);
    // A total of 1 with 0 read shows an empty bar until the importer's first report.
    mostrarProgreso(TextoFilas(QStringLiteral("Importing"), 0), 0, 1);
    struct Fin {
        TFImportarCSV *d;
        ~Fin() {
            d->importando_ = false;
            d->habilitarEntradas(true);
            d->BarraProgreso->setVisible(false);
            d->LabelProgreso->clear();
            d->actualizarEstado();
        }
    } fin{this};
    AvisosCSV avisos;
    // The importer calls this between steps; returning false after a Cancel click stops it.
    avisos.atender = [this] {
        QCoreApplication::processEvents();
        return !cancelar_;
    };
    avisos.progreso = [this](qint64 filas, qint64 leidos, qint64 total) {
        mostrarProgreso(TextoFilas(QStringLiteral("Importing"), filas), leidos, total);
    };
    ResultadoImportacion r;
    try {
        CursorEspera espera;
        r = ImportarCSV(conn_, plan, avisos);
    } catch (const AppError &e) {
        prompts().mensaje(e.texto() + QStringLiteral("\rNothing was imported."));
        return;
    }
    // The dialog stays open; Fin's actualizarEstado adds aviso_ to the status line, and the next
    // reading clears it.
    if (r.cancelado) {
        aviso_ = QStringLiteral("Cancelled: nothing was imported.");
        return;
    }
    tablaImportada = tabla;
    filasImportadas = r.filas;
    tablaNueva = plan.tablaNueva;
    // Cleared before accept() so ocupado() and the flags already read as idle while accept() runs;
    // Fin then restores the controls.
    importando_ = false;
    accept();
}

void TFImportarCSV::BCancelarClick() {
    if (importando_) {
        // During an import, Cancel only stops it, and the dialog stays open to show that nothing
        // was imported.
        cancelar_ = true;
        return;
    }
    if (leyendo_) {
        cancelar_ = true;
        // During a reading, Cancel stops it and asks Analizar to close the dialog once the reading
        // has stopped.
        cerrarAlTerminar_ = true;
        return;
    }
    QDialog::reject();
}

// Escape and the close box reach reject(), so they follow the same path as Cancel during an import
// or a reading.
void TFImportarCSV::reject() { BCancelarClick(); }
