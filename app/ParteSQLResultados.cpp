// The SQL panel's large results: the first rows shown at once and the rest read in
// slices between the window's events, the running count in the status line, Stop (the
// button and Esc in the grid or the editor) for a read, a long statement or a save, the
// memory ceiling of a result, and the progress of a save; and the same Stop for a long
// task of the window (a printed report).
//
// Everything runs on the window's thread, on the one connection: between slices the
// window takes input as usual, and any command that uses the connection ends a read
// still going first (TerminarLecturaSQL). Inside one long step (a sort, a statement
// that returns no rows) only repaints and Stop/Esc get through (EsperaAtendida).
#include "app/ParteSQL.h"

#include "common/ResultadoGrande.h"
#include "data/AppError.h"
#include "data/EjecucionScript.h"
#include "widgets/AbrirValor.h"
#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/LecturaResultado.h"
#include "widgets/Prompts.h"
#include "widgets/QueryModel.h"
#include "widgets/SqlEditor.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Runs `alEsc` on a plain Esc; the key is swallowed when it returns true.
class FiltroEsc : public QObject {
public:
    FiltroEsc(std::function<bool()> alEsc, QObject *parent) : QObject(parent), alEsc_(std::move(alEsc)) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier)
                return alEsc_();
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<bool()> alEsc_;
};

} // namespace

void ParteSQL::conectarLectura() {
    LecturaSQL = new LecturaResultado(&c_.LQuerySQL, &esperaSQL_, this);
    esperaSQL_.agregarParada(BPararSQL);
    connect(BPararSQL, &QPushButton::clicked, this, comando([this] { BPararSQLClick(); }));
    // Esc is taken before the widget sees it: the editor binds it to a command of its own.
    auto *esc = new FiltroEsc([this] {
        // Esc on a completion list only closes the list.
        if (!BPararSQL->isEnabled() || MemoSQL->isListActive())
            return false;
        ejecutarComando([this] { BPararSQLClick(); });
        return true;
    }, this);
    for (QWidget *w : {static_cast<QWidget *>(DBGSQL), static_cast<QWidget *>(MemoSQL)}) {
        w->installEventFilter(esc);
        for (QWidget *hijo : w->findChildren<QWidget *>())
            hijo->installEventFilter(esc);
    }
    ponerEnCursoSQL(false);

    // After the grid's model, which registered first.
    c_.LQuerySQL.addListener(this);
    connect(ModeloSQL, &QAbstractItemModel::rowsInserted, this, [this] { ActualizarEstadoSQL(); });
    connect(DBGSQL, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { ejecutarComando([&] { VerValorSQL(i); }); });
    connect(LecturaSQL, &LecturaResultado::fallo, this, [this](const QString &texto) {
        ponerEnCursoSQL(false);
        DBGSQL->hide();
        RestaurarEstadoSQL();
        prompts().mensaje(QStringLiteral("SQL Error.\r") + texto);
    });
}

void ParteSQL::rowsFetched(int, int) {
    if (DBGSQL->isHidden() && c_.LQuerySQL.recordCount() > 0)
        DBGSQL->show();
    // The status line counts the rows as the grid is told of them (at most four times a
    // second while reading), not after every slice; the end of a read always sets it.
}

void ParteSQL::fetchEnded() {
    ponerEnCursoSQL(false);
    ActualizarEstadoSQL();
    AvisarFalloLectura();
}

void ParteSQL::VerValorSQL(const QModelIndex &celda, bool siempre) {
    if (!celda.isValid())
        return;
    // A value the cell shows whole needs no window unless asked for.
    const bool blob = CellType(celda.data(QueryModel::RolTipo).toInt()) == CellType::Blob;
    if (!siempre && !blob && celda.data(QueryModel::RolBytes).toByteArray().size() <= kCaracteresVistaPrevia)
        return;
    // The window reads the bytes where the result holds them: no slice may run meanwhile
    // (a failing one would close the result under the window).
    LecturaSQL->pausar();
    try {
        abrirValorConsulta(marco_.ventana(), celda);
    } catch (...) {
        LecturaSQL->continuar();
        throw;
    }
    LecturaSQL->continuar();
}

void ParteSQL::AvisarFalloLectura() {
    // The rows read so far stay on screen; the status line says the result has more.
    if (!c_.LQuerySQL.fetchError().isEmpty())
        prompts().mensaje(c_.LQuerySQL.fetchError());
}

void ParteSQL::ponerEnCursoSQL(bool enCurso) {
    if (enCurso)
        paradaPedida_ = false;
    // Esc stops only while something runs; otherwise it is the editor's (closing a
    // completion list, say).
    BPararSQL->setEnabled(enCurso);
}

void ParteSQL::TerminarLecturaSQL() {
    if (c_.LQuerySQL.fetching())
        c_.LQuerySQL.stopFetching();
}

void ParteSQL::BPararSQLClick() {
    paradaPedida_ = true;
    if (tareaEnCurso_)
        return; // a read paused under the window's task goes on afterwards
    if (script_)
        script_->detener();
    // Whichever is running: a read of the result (between slices or inside a step), or
    // a statement that returns no rows (inside its step).
    c_.LQuerySQL.stopFetching();
    c_.LQueryEjecutador1.stopFetching();
}

void ParteSQL::ActualizarEstadoSQL() {
    // A result with no rows, or none at all, leaves the line as it was: it has never
    // spoken of those. One stopped before its first row says so.
    const SqliteQuery::FetchState estado = c_.LQuerySQL.fetchState();
    if (!c_.LQuerySQL.active() || (c_.LQuerySQL.recordCount() == 0 && estado == SqliteQuery::FetchState::Complete))
        return;
    StatusBarLastSQL->setText(TextoEstadoResultado(c_.LQuerySQL.recNo(), c_.LQuerySQL.recordCount(), estado));
    // The time to the last row, once it is in (the status bar has the time to the first).
    const qint64 ms = c_.LQuerySQL.fetchMilliseconds();
    StatusBarLastSQL->setToolTip(ms >= 0 ? QStringLiteral("Rows read in %1 ms").arg(ms) : QString());
}

void ParteSQL::GuardarEstadoSQL() {
    estadoAntesSQL_ = StatusBarLastSQL->text();
    consejoAntesSQL_ = StatusBarLastSQL->toolTip();
}

void ParteSQL::RestaurarEstadoSQL() {
    StatusBarLastSQL->setText(estadoAntesSQL_);
    StatusBarLastSQL->setToolTip(consejoAntesSQL_);
}

void ParteSQL::EjecutarConsulta(const QString &sql, Sentencia preparada) {
    try {
        CursorEspera espera;
        TerminarLecturaSQL();
        GuardarEstadoSQL();
        c_.LQuerySQL.close();
        c_.LQuerySQL.setSQL(sql);
        c_.LQuerySQL.setMemoryLimit(TechoMemoriaResultado(marco_.configuracion(), MemoriaFisica()));
        const QString temporal = CarpetaTemporal();
        c_.LQuerySQL.setDiskLimit(TechoDiscoResultado(marco_.configuracion(), EspacioLibre(temporal)), temporal);
        ponerEnCursoSQL(true);
        {
            TramoEspera tramo(esperaSQL_);
            // The first rows: one slice's worth.
            c_.LQuerySQL.openFirstRows(LecturaSQL->rebanadaMs, std::move(preparada));
        }
        DBGSQL->setVisible(c_.LQuerySQL.recordCount() > 0);
        if (c_.LQuerySQL.fetching())
            LecturaSQL->continuar();
        else
            ponerEnCursoSQL(false);
        ActualizarEstadoSQL();
        if (!c_.LQuerySQL.fetching())
            AvisarFalloLectura();
    } catch (const AppError &e) {
        ponerEnCursoSQL(false);
        DBGSQL->hide();
        if (c_.LQuerySQL.active())
            ActualizarEstadoSQL();
        else
            RestaurarEstadoSQL();
        prompts().mensaje(QStringLiteral("SQL Error.\r") + e.texto());
    }
}

void ParteSQL::EjecutarSentenciaAtendida(const QString &sql, Sentencia preparada) {
    ponerEnCursoSQL(true);
    c_.LQueryEjecutador1.whileWaiting = [this] {
        esperaSQL_.atender();
        return false;
    };
    // The runner serves every other command too: the hook and Stop go when this ends.
    struct Fin {
        ParteSQL *w;
        ~Fin() {
            w->c_.LQueryEjecutador1.whileWaiting = nullptr;
            w->esperaSQL_.terminar();
            w->ponerEnCursoSQL(w->c_.LQuerySQL.fetching());
        }
    } fin{this};
    marco_.EjecutarSentencia(sql, std::move(preparada));
}

void ParteSQL::GuardarResultadoAtendido(const QString &path) {
    const bool leyendo = c_.LQuerySQL.fetching();
    ponerEnCursoSQL(true);
    LOutputGrillaSQL.progreso = [this](qint64 filas) {
        StatusBarLastSQL->setText(QStringLiteral(" Saving: %1 rows%2").arg(filas).arg(QChar(0x2026)));
        esperaSQL_.atender();
        if (paradaPedida_)
            throw AppError(QStringLiteral("Saving was stopped; no file was written."));
    };
    struct Fin {
        ParteSQL *w;
        bool leyendo;
        ~Fin() {
            w->LOutputGrillaSQL.progreso = nullptr;
            w->esperaSQL_.terminar();
            // A read the save finished, or one Stop ended, leaves nothing running.
            w->ponerEnCursoSQL(leyendo && w->c_.LQuerySQL.fetching());
            w->ActualizarEstadoSQL();
        }
    } fin{this, leyendo};
    CursorEspera espera;
    LOutputGrillaSQL.Guardar(c_.LQuerySQL, path);
}

void ParteSQL::EjecutarTareaAtendida(const std::function<void(const std::function<bool()> &atender)> &tarea) {
    const bool leyendo = c_.LQuerySQL.fetching();
    ponerEnCursoSQL(true);
    tareaEnCurso_ = true;
    // The focus may be anywhere (the Table Data grid while its rows print), not only in
    // the editor or the result grid.
    EscEnTodas esc([this] { BPararSQLClick(); });
    struct Fin {
        ParteSQL *w;
        bool leyendo;
        ~Fin() {
            w->tareaEnCurso_ = false;
            w->esperaSQL_.terminar();
            w->ponerEnCursoSQL(leyendo && w->c_.LQuerySQL.fetching());
        }
    } fin{this, leyendo};
    tarea([this] {
        esperaSQL_.atender();
        return paradaPedida_;
    });
}
