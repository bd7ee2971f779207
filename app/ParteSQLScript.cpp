// Execute All: every statement of the editor's text in order, the Script Log tab, the
// error's place in the editor, Stop, and what a script leaves behind (an open
// transaction, a changed schema under the Table Data grid).
//
// The run (data/EjecucionScript) goes in slices of about 25 ms; between them the window
// repaints and only Stop and Esc get in (the wait of a long statement, EsperaAtendida),
// so nothing else can use the connection in the middle of a script. A step that runs
// long is attended the same way through SQLite's progress handler.
#include "app/ParteSQL.h"

#include "common/ResultadoGrande.h"
#include "common/SqlWorkspace.h"
#include "data/AppError.h"
#include "data/EjecucionScript.h"
#include "data/RegistroSentencias.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/DataGrid.h"
#include "widgets/LecturaResultado.h"
#include "widgets/Prompts.h"
#include "widgets/RegistroScript.h"
#include "widgets/SqlEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Milliseconds of statements between two turns of the window.
constexpr int kRebanadaMs = 25;
// The status line and the log are brought up to date at most this often.
constexpr int kEstadoMs = 250;
// A script longer than this (its history form, in UTF-8) leaves no history entry.
constexpr int kMaxHistorial = 64 * 1024;

} // namespace

void ParteSQL::construirPestanaScript() {
    TabSheetScriptLog = nombrar(new QWidget, "TabSheetScriptLog");
    auto *v = new QVBoxLayout(TabSheetScriptLog);
    v->setContentsMargins(4, 4, 4, 0);
    v->setSpacing(2);
    JvLVScriptLog = nombrar(new QTreeView(TabSheetScriptLog), "JvLVScriptLog");
    JvLVScriptLog->setAccessibleName(QStringLiteral("Script Log"));
    ModeloScriptLog = new ModeloRegistroScript(this);
    JvLVScriptLog->setModel(ModeloScriptLog);
    JvLVScriptLog->setRootIsDecorated(false);
    JvLVScriptLog->setUniformRowHeights(true);
    JvLVScriptLog->setAlternatingRowColors(true);
    JvLVScriptLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    JvLVScriptLog->setSelectionMode(QAbstractItemView::SingleSelection);
    JvLVScriptLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvLVScriptLog->setAllColumnsShowFocus(true);
    JvLVScriptLog->header()->setStretchLastSection(false);
    JvLVScriptLog->header()->resizeSection(0, 60);
    JvLVScriptLog->header()->resizeSection(1, 480);
    JvLVScriptLog->header()->resizeSection(2, 260);
    JvLVScriptLog->header()->resizeSection(3, 80);
    v->addWidget(JvLVScriptLog, 1);
    auto *barra = new QHBoxLayout;
    barra->setSpacing(2);
    StatusBarScriptLog = nombrar(new QLabel(TabSheetScriptLog), "StatusBarScriptLog");
    StatusBarScriptLog->setFrameShape(QFrame::StyledPanel);
    StatusBarScriptLog->setTextFormat(Qt::PlainText);
    barra->addWidget(StatusBarScriptLog, 1);
    LabelScriptLogOmitidas = nombrar(new QLabel(TabSheetScriptLog), "LabelScriptLogOmitidas");
    LabelScriptLogOmitidas->setFrameShape(QFrame::StyledPanel);
    LabelScriptLogOmitidas->setTextFormat(Qt::PlainText);
    LabelScriptLogOmitidas->hide();
    barra->addWidget(LabelScriptLogOmitidas);
    v->addLayout(barra);

    EstadoTransaccion = nombrar(new QLabel(QStringLiteral("Transaction open")), "EstadoTransaccion");
    EstadoTransaccion->setToolTip(QStringLiteral("A transaction is open: its changes are saved only by COMMIT"));
    EstadoTransaccion->setTextFormat(Qt::PlainText);
    EstadoTransaccion->hide();
    // The log can be scrolled while a script runs.
    esperaSQL_.agregarParada(JvLVScriptLog);

    connect(JvLVScriptLog, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { ejecutarComando([&] { JvLVScriptLogDblClick(i); }); });
    // Return on a line does what a double click does.
    connect(JvLVScriptLog, &QAbstractItemView::activated, this, [this](const QModelIndex &i) {
        if (QApplication::mouseButtons() == Qt::NoButton)
            ejecutarComando([&] { JvLVScriptLogDblClick(i); });
    });
}

QList<QWidget *> ParteSQL::widgetsEstado() const { return {EstadoTransaccion}; }

void ParteSQL::ActualizarEstadoTransaccion() {
    EstadoTransaccion->setVisible(c_.LConn.connected() && c_.LConn.inTransaction());
}

void ParteSQL::seleccionarEnEditor(int inicio, int fin, int cursor) {
    // The script's positions are the editor's own: bytes of its UTF-8.
    const int n = MemoSQL->length();
    const long a = std::clamp(inicio, 0, n);
    const long b = std::clamp(fin, 0, n);
    const long c = std::clamp(cursor, 0, n);
    // The statement selected, its start in view.
    MemoSQL->SendScintilla(QsciScintilla::SCI_SETSEL, b, a);
    // The cursor somewhere inside it (an error's place) is a second, empty selection, the
    // main one: typing or an arrow key starts there and the statement's mark goes.
    if (c != a)
        MemoSQL->SendScintilla(QsciScintilla::SCI_ADDSELECTION, c, c);
    MemoSQL->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
    MemoSQL->setFocus();
}

void ParteSQL::JvLVScriptLogDblClick(const QModelIndex &index) {
    if (!index.isValid())
        return;
    const LineaRegistroScript &l = ModeloScriptLog->linea(index.row());
    // The log speaks of the text as it ran: a statement edited since is not guessed at.
    if (MemoSQL->utf8().mid(l.inicio, l.fin - l.inicio) != ModeloScriptLog->texto().mid(l.inicio, l.fin - l.inicio)) {
        StatusBarScriptLog->setText(QStringLiteral(" The editor's text changed since the script ran: line %1 "
                                                   "is no longer where the log says")
                                        .arg(l.linea));
        return;
    }
    seleccionarEnEditor(l.inicio, l.fin, l.inicio);
}

bool ParteSQL::leerFilasScript(const QString &sql, QString *error) {
    GuardarEstadoSQL();
    try {
        c_.LQuerySQL.close();
        c_.LQuerySQL.setSQL(sql);
        c_.LQuerySQL.setMemoryLimit(TechoMemoriaResultado(marco_.configuracion(), MemoriaFisica()));
        // Past the memory budget the rows go on to a temporary file, as Execute's do.
        const QString temporal = CarpetaTemporal();
        c_.LQuerySQL.setDiskLimit(TechoDiscoResultado(marco_.configuracion(), EspacioLibre(temporal)), temporal);
        {
            TramoEspera tramo(esperaSQL_);
            c_.LQuerySQL.openFirstRows(LecturaSQL->rebanadaMs);
        }
        DBGSQL->setVisible(c_.LQuerySQL.recordCount() > 0);
        ActualizarEstadoSQL();
        // The rest in slices, the window repainting between them, as Execute reads.
        while (c_.LQuerySQL.fetching()) {
            esperaSQL_.atender();
            TramoEspera tramo(esperaSQL_);
            c_.LQuerySQL.fetchMore(LecturaSQL->rebanadaMs);
        }
    } catch (const AppError &e) {
        DBGSQL->hide();
        // The rows counted so far went with the result.
        RestaurarEstadoSQL();
        *error = e.texto();
        return false;
    }
    ActualizarEstadoSQL();
    return c_.LQuerySQL.fetchState() != SqliteQuery::FetchState::Stopped;
}

void ParteSQL::BEjecutarTodoSQLClick() {
    if (script_)
        return;
    if (MemoSQL->length() == 0) {
        prompts().mensaje(QStringLiteral("No SQL Statement to execute"));
        return;
    }
    // A changed row of the Table Data grid is posted first: the script may change its
    // table, and the grid is read again afterwards.
    if (!marco_.PublicarFilaPendiente())
        return;
    TerminarLecturaSQL();
    // The editor's own bytes: a script of megabytes is never decoded to be run.
    const QByteArray texto = MemoSQL->utf8();
    EjecucionScript run(c_.LConn, texto);
    if (run.total() == 0) {
        prompts().mensaje(QStringLiteral("No SQL Statement to execute"));
        return;
    }
    const qint64 esquemaAntes = c_.LConn.integerPragma(QStringLiteral("schema_version"));

    ModeloScriptLog->limpiar(texto);
    LabelScriptLogOmitidas->hide();
    marco_.mostrarPestana(MarcoVentana::Pestana::RegistroScript);
    // While the script runs its text is not edited (the log points into it) and nothing
    // else starts from the panel.
    const bool soloLectura = MemoSQL->isReadOnly();
    MemoSQL->setReadOnly(true);
    for (QWidget *b : {BEjecutarSQL, BEjecutarTodoSQL, BOpenSQL})
        b->setEnabled(false);
    ponerEnCursoSQL(true);
    script_ = &run;
    run.mientrasEspera = [this] {
        esperaSQL_.atender();
        return false;
    };
    struct Fin {
        ParteSQL *w;
        bool soloLectura;
        bool hecho = false;
        ~Fin() { liberar(); }
        // The panel as it was before the run: done before any message, so the message's
        // Esc closes it and Stop no longer shows as available.
        void liberar() {
            if (hecho)
                return;
            hecho = true;
            w->script_ = nullptr;
            w->esperaSQL_.terminar();
            w->MemoSQL->setReadOnly(soloLectura);
            for (QWidget *b : {w->BEjecutarSQL, w->BEjecutarTodoSQL, w->BOpenSQL})
                b->setEnabled(true);
            w->ponerEnCursoSQL(false);
        }
    } fin{this, soloLectura};
    std::optional<EscEnTodas> esc;
    esc.emplace([this] { BPararSQLClick(); });
    // The Statement Log's view hears of the script's lines as the Script Log's does: in
    // batches, when the progress is shown, and all of them at the end.
    std::optional<RegistroSentencias::Lote> lote;
    lote.emplace(c_.LConn.registro());

    QElapsedTimer reloj, estado;
    reloj.start();
    estado.start();
    auto mostrarProgreso = [&] {
        const QString t = TextoProgresoScript(run.actual().numero, run.total(), run.actual().linea);
        StatusBarScriptLog->setText(t);
        marco_.ponerEstado(2, t);
        ModeloScriptLog->volcar();
        c_.LConn.registro().publicar();
        JvLVScriptLog->scrollToBottom();
        estado.restart();
    };
    // A statement's lines in both logs; `resultado` null: the log says what the counts say.
    auto anotar = [&](const QString &resultado, bool error) {
        const SentenciaScript &a = run.actual();
        LineaRegistroScript l;
        l.linea = a.linea;
        l.inicio = a.inicio;
        l.fin = a.fin;
        l.ms = run.milisegundos();
        l.error = error;
        l.conFilas = a.columnas > 0;
        l.cambiaFilas = a.cambiaFilas;
        l.numero = a.columnas > 0 ? run.filas() : run.cambios();
        ModeloScriptLog->agregar(l, resultado);
        // The statement log lists the script's statements as the user's, each as it ran.
        c_.LConn.registro().anotar(texto, a.inicio, a.fin, error || !a.cambiaFilas ? -1 : run.cambios(),
                                   error ? resultado : QString(), run.milisegundos(), true, run.horaUtc());
    };

    using Estado = EjecucionScript::Estado;
    Estado st = Estado::Hecha;
    bool preparada = false;    // a statement is prepared and not over
    bool interrumpida = false; // Stop ended a statement inside its steps
    bool conFilas = false;     // a statement of this run filled the result grid
    QString errorFilas;        // the failure of the statement read into the grid
    for (;;) {
        // Statements for one slice; a statement that outlasts it goes on in the next. The
        // slice is timed by the runner's own readings of the clock.
        const qint64 finRebanada = run.leerReloj() + qint64(kRebanadaMs) * 1000000;
        while (run.ultimaLectura() < finRebanada) {
            if (!preparada) {
                st = run.siguiente();
                if (st != Estado::Preparada)
                    break;
                preparada = true;
                const SentenciaScript &a = run.actual();
                if (a.ultimaConFilas) {
                    // The script's result: its rows go to the grid as Execute reads them.
                    run.tomarSentencia().reset();
                    preparada = false;
                    mostrarProgreso();
                    QElapsedTimer t;
                    t.start();
                    const QString sql = QString::fromUtf8(texto.mid(a.inicio, a.fin - a.inicio));
                    const bool completa = leerFilasScript(sql, &errorFilas);
                    conFilas = true;
                    MemoLastSQLQuery->setPlainText(sql.trimmed());
                    if (!errorFilas.isNull()) {
                        st = Estado::Error;
                        break;
                    }
                    run.terminarTomada(completa, c_.LQuerySQL.recordCount(), t.elapsed());
                    run.leerReloj(); // the read took its own time: the slice and the log line know
                    QString r = ResultadoSentencia(a, run.filas(), 0);
                    if (!completa)
                        r += QStringLiteral(" read, then interrupted");
                    else if (c_.LQuerySQL.fetchState() == SqliteQuery::FetchState::Capped)
                        r += c_.LQuerySQL.fetchError().isEmpty()
                                 ? QStringLiteral(" kept: the result's size limit ended the read")
                                 : QStringLiteral(" kept: ") + c_.LQuerySQL.fetchError();
                    anotar(r, !completa);
                    if (!completa) {
                        st = Estado::Detenida;
                        break;
                    }
                    st = Estado::Hecha;
                    continue;
                }
            }
            st = run.avanzar(int((finRebanada - run.ultimaLectura()) / 1000000));
            if (st == Estado::Preparada)
                continue;
            preparada = false;
            if (st != Estado::Hecha) {
                interrumpida = st == Estado::Detenida;
                break;
            }
            anotar(QString(), false);
        }
        if (st == Estado::Fin || st == Estado::Error || st == Estado::Detenida)
            break;
        if (estado.elapsed() >= kEstadoMs)
            mostrarProgreso();
        esperaSQL_.atender();
    }
    const qint64 ms = reloj.elapsed();
    run.leerReloj(); // the last line's time, should a read have ended the run
    esc.reset();
    fin.liberar();
    lote.reset();

    // How it ended, in the log and the status lines.
    const SentenciaScript &a = run.actual();
    QString final;
    if (st == Estado::Fin) {
        final = TextoFinScript(run.hechas());
    } else {
        if (st == Estado::Error)
            anotar(errorFilas.isNull() ? run.error() : errorFilas, true);
        else if (interrumpida)
            anotar(QStringLiteral("interrupted"), true);
        final = TextoDetenidoScript(a.linea, run.hechas(), run.total());
    }
    ModeloScriptLog->volcar();
    c_.LConn.registro().publicar();
    JvLVScriptLog->scrollToBottom();
    StatusBarScriptLog->setText(final);
    if (ModeloScriptLog->omitidas() > 0) {
        LabelScriptLogOmitidas->setText(
            QStringLiteral(" %1 earlier lines not kept").arg(ModeloScriptLog->omitidas()));
        LabelScriptLogOmitidas->show();
    }
    marco_.ponerEstado(2, QStringLiteral("Last Query Execution Time: ") + QString::number(ms) + QStringLiteral(" ms"));
    // The history keeps the script in the one-line form Execute writes, when it is small
    // enough to be read back; the log is the record of a larger one.
    const QString unaLinea = TextoSentenciaSiCabe(texto, kMaxHistorial);
    if (!unaLinea.isNull()) {
        LBSQLHistory->insertItem(0, unaLinea);
        LBSQLHistory->setCurrentRow(0);
    }
    ActualizarEstadoTransaccion();

    // The schema changed under the Table Data grid: its table is read again, or the grid
    // closes when the table is gone.
    if (c_.LConn.connected() && c_.LConn.integerPragma(QStringLiteral("schema_version")) != esquemaAntes &&
        c_.LTable1.active()) {
        const QString tabla = c_.LTable1.tableName();
        bool existe = false;
        for (const QString &n : c_.LConn.tableNames())
            existe = existe || n.compare(tabla, Qt::CaseInsensitive) == 0;
        try {
            if (!existe)
                throw AppError(QString());
            marco_.AbrirDatosTabla(tabla);
            marco_.MostrarEstructura(tabla);
        } catch (const AppError &) {
            c_.LTable1.close();
        }
    }

    if (st == Estado::Error) {
        const QString mensaje = errorFilas.isNull() ? run.error() : errorFilas;
        const int pos = errorFilas.isNull() ? run.posicionError() : a.inicio;
        int linea = run.lineaError(), columna = run.columnaError();
        if (!errorFilas.isNull())
            run.lineaColumna(pos, &linea, &columna);
        seleccionarEnEditor(a.inicio, a.fin, pos);
        JvLVScriptLog->setCurrentIndex(ModeloScriptLog->index(ModeloScriptLog->rowCount() - 1, 0));
        prompts().mensaje(TextoErrorScript(linea, columna, mensaje));
    } else if (st == Estado::Fin && conFilas) {
        marco_.mostrarPestana(MarcoVentana::Pestana::Resultado);
    }
}
