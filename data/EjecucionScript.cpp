// Running every statement of a script (see EjecucionScript.h).
#include "data/EjecucionScript.h"

#include "data/TramosSQL.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// How long one step may hold the thread before the window gets a turn.
constexpr qint64 kPasoLargoMs = 50;
// SQLite calls the progress handler after this many virtual machine instructions.
constexpr int kInstruccionesProgreso = 1000;

bool esLetraPalabra(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// What a statement's text says before it runs: whether it surely returns rows, whether
// only preparing it can tell (a PRAGMA), and whether it changes rows (so
// sqlite3_changes64 speaks of it). Words are read at the statement's top level only,
// outside quoted text and comments.
struct ClaseTexto {
    bool filas = false;
    bool pragma = false;
    bool cambia = false;
};

// `returning`: whether to read a change to its end for a RETURNING clause (a statement
// already prepared tells its result columns itself).
ClaseTexto clasificar(QStringView s, bool returning = true) {
    ClaseTexto c;
    enum class Fase { Primera, TrasWith, Cambio };
    Fase fase = Fase::Primera;
    int nivel = 0;
    const int n = int(s.size());
    for (int i = 0; i < n;) {
        int fin = i;
        if (tramoEn(s, i, &fin) != Tramo::Ninguno) {
            i = fin;
            continue;
        }
        const QChar ch = s.at(i);
        if (ch == QLatin1Char('(')) {
            ++nivel;
            ++i;
            continue;
        }
        if (ch == QLatin1Char(')')) {
            --nivel;
            ++i;
            continue;
        }
        if (!ch.isLetter() && ch != QLatin1Char('_')) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && esLetraPalabra(s.at(j))) ++j;
        const QStringView w = s.mid(i, j - i);
        i = j;
        if (nivel != 0)
            continue;
        auto es = [&w](const char *k) { return w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
        const bool cambio = es("insert") || es("update") || es("delete") || es("replace");
        switch (fase) {
        case Fase::Primera:
            if (es("select") || es("values") || es("explain")) {
                c.filas = true;
                return c;
            }
            if (es("pragma")) {
                c.pragma = true;
                return c;
            }
            if (es("with")) {
                fase = Fase::TrasWith;
                continue;
            }
            if (!cambio)
                return c;
            c.cambia = true;
            if (!returning)
                return c;
            fase = Fase::Cambio;
            continue;
        case Fase::TrasWith:
            // The common table expressions sit in parentheses: the first top-level verb
            // after them is the statement's own.
            if (es("select") || es("values")) {
                c.filas = true;
                return c;
            }
            if (cambio) {
                c.cambia = true;
                if (!returning)
                    return c;
                fase = Fase::Cambio;
            }
            continue;
        case Fase::Cambio:
            if (es("returning")) {
                c.filas = true;
                return c;
            }
            continue;
        }
    }
    return c;
}

// Just past the last character of [inicio, fin) that is neither blank nor comment.
int finUltimoToken(QStringView s, int inicio, int fin) {
    int ultimo = inicio;
    for (int i = inicio; i < fin;) {
        int f = i;
        const Tramo t = tramoEn(s, i, &f);
        if (t == Tramo::ComentarioLinea || t == Tramo::ComentarioBloque) {
            i = f;
            continue;
        }
        if (t != Tramo::Ninguno) {
            i = ultimo = std::min(f, fin);
            continue;
        }
        if (s.at(i).unicode() > 32)
            ultimo = i + 1;
        ++i;
    }
    return ultimo;
}

// The progress handler of the run, installed while one of its statements steps.
class Vigilancia {
public:
    Vigilancia(sqlite3 *db, int (*cb)(void *), void *self) : db_(db) {
        sqlite3_progress_handler(db_, kInstruccionesProgreso, cb, self);
    }
    ~Vigilancia() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    Vigilancia(const Vigilancia &) = delete;
    Vigilancia &operator=(const Vigilancia &) = delete;

private:
    sqlite3 *db_;
};

// UTF-16 code units of the UTF-8 sequence whose lead byte is `b` (0 for a continuation
// byte), as QString::toUtf8 wrote it.
inline int unidades(unsigned char b) {
    if (b < 0x80) return 1;
    if (b < 0xC0) return 0;
    if (b < 0xF0) return 1;
    return 2;
}

} // namespace

EjecucionScript::EjecucionScript(SqliteConnection &conn, const QString &texto) : conn_(conn), texto_(texto) {
    // Most scripts hold no colon at all: then the text runs as it is, unshared.
    if (texto_.contains(QLatin1Char(':')))
        parseado_ = parsearParametros(texto_, &ajustes_);
    else
        parseado_ = texto_;
    utf8_ = parseado_.toUtf8();
    total_ = contarSentencias(parseado_);
}

EjecucionScript::~EjecucionScript() = default;

int EjecucionScript::haciaOriginal(int p) const {
    if (ajustes_.empty())
        return p;
    // The last change at or before p says how far the original text has moved.
    auto it = std::upper_bound(ajustes_.begin(), ajustes_.end(), p,
                               [](int v, const std::pair<int, int> &a) { return v < a.first; });
    return it == ajustes_.begin() ? p : p + std::prev(it)->second;
}

int EjecucionScript::bytesAIndice(int bytes) {
    // Only forward, from where the last statement ended: the whole text is walked once.
    const char *z = utf8_.constData();
    int b = byte_, i = indice_;
    while (b < bytes) i += unidades(static_cast<unsigned char>(z[b++]));
    return i;
}

int EjecucionScript::linea(int posicion) {
    if (posicion < lineaPos_) { // never happens in a run; kept exact all the same
        lineaPos_ = 0;
        lineaNum_ = 1;
    }
    const QChar *d = texto_.constData();
    for (int i = lineaPos_; i < posicion; ++i)
        if (d[i] == QLatin1Char('\n'))
            ++lineaNum_;
    lineaPos_ = posicion;
    return lineaNum_;
}

void EjecucionScript::lineaColumna(int posicion, int *lin, int *col) const {
    posicion = std::clamp(posicion, 0, int(texto_.size()));
    int l = 1, inicioLinea = 0;
    for (int i = 0; i < posicion; ++i)
        if (texto_.at(i) == QLatin1Char('\n')) {
            ++l;
            inicioLinea = i + 1;
        }
    int c = 1;
    for (int i = inicioLinea; i < posicion; ++i)
        if (!texto_.at(i).isLowSurrogate())
            ++c;
    *lin = l;
    *col = c;
}

bool EjecucionScript::hayFilasDespues(int desde) {
    const int n = int(parseado_.size());
    // The statement found last still lies ahead: nothing between here and it returns rows.
    if (siguienteConFilas_ >= desde)
        return siguienteConFilas_ < n;
    // Reading ahead through a long script takes a while: the window gets its turns.
    QElapsedTimer turno;
    turno.start();
    for (int i = desde, k = 1;; ++k) {
        if ((k & 255) == 0 && mientrasEspera && turno.elapsed() >= kPasoLargoMs) {
            try {
                detener_ = mientrasEspera() || detener_;
            } catch (...) {
                detener_ = true;
            }
            turno.restart();
            if (detener_)
                return false; // the run ends before this statement steps
        }
        const PosicionSentencia p = siguienteSentencia(parseado_, i);
        if (p.inicio >= n) {
            siguienteConFilas_ = n;
            return false;
        }
        const ClaseTexto c = clasificar(QStringView(parseado_).mid(p.inicio, p.fin - p.inicio));
        bool filas = c.filas;
        if (c.pragma) {
            // Only SQLite knows which pragmas answer with rows. One that does not prepare
            // yet counts as none: the statement before it then shows its rows, and the
            // pragma's own replace them should it return any after all.
            const QByteArray u = QStringView(parseado_).mid(p.inicio, p.fin - p.inicio).toUtf8();
            sqlite3_stmt *crudo = nullptr;
            if (sqlite3_prepare_v2(conn_.handle(), u.constData(), int(u.size()), &crudo, nullptr) == SQLITE_OK)
                filas = crudo && sqlite3_column_count(crudo) > 0;
            sqlite3_finalize(crudo);
        }
        if (filas) {
            siguienteConFilas_ = p.inicio;
            return true;
        }
        i = p.fin;
    }
}

EjecucionScript::Estado EjecucionScript::siguiente() {
    stmt_.reset();
    tomada_ = false;
    filas_ = cambios_ = ms_ = 0;
    error_.clear();
    posError_ = -1;
    reloj_.start();
    if (!conn_.connected())
        conn_.connect();
    sqlite3 *db = conn_.handle();
    const char *z = utf8_.constData();
    for (;;) {
        // Where it ends SQLite says; the scanner is asked only when SQLite cannot.
        const int inicio = inicioSentencia(parseado_, indice_);
        if (inicio >= parseado_.size())
            return Estado::Fin;
        // Up to the statement's first character: SQLite's offsets then count from it.
        while (indice_ < inicio) indice_ += unidades(static_cast<unsigned char>(z[byte_++]));
        SentenciaScript s;
        s.numero = actual_.numero + 1;
        s.inicio = s.fin = haciaOriginal(inicio);
        s.linea = linea(s.inicio);
        actual_ = s;
        if (detener_) {
            actual_.fin = haciaOriginal(siguienteSentencia(parseado_, inicio).fin);
            return Estado::Detenida;
        }

        sqlite3_stmt *crudo = nullptr;
        const char *cola = nullptr;
        const int rc = sqlite3_prepare_v3(db, z + byte_, int(utf8_.size()) - byte_ + 1, 0, &crudo, &cola);
        stmt_.reset(crudo);
        if (rc != SQLITE_OK) {
            actual_.fin = haciaOriginal(siguienteSentencia(parseado_, inicio).fin);
            fallar(db, sqlite3_error_offset(db));
            ms_ = reloj_.elapsed();
            return Estado::Error;
        }
        const int bytesCola = int(cola - z);
        const int indiceCola = bytesAIndice(bytesCola);
        byte_ = bytesCola;
        indice_ = indiceCola;
        if (!stmt_) // nothing SQLite would run (the scanner saw more than it did)
            continue;
        // Where SQLite ended it, less the blanks its tail took along.
        int fin = indiceCola;
        while (fin > inicio && parseado_.at(fin - 1).unicode() <= 32) --fin;
        // A last statement without its ";" ends where the text does, comments after it
        // included: it ends at its last token.
        if (fin > inicio && parseado_.at(fin - 1) != QLatin1Char(';'))
            fin = finUltimoToken(parseado_, inicio, fin);
        actual_.fin = haciaOriginal(fin);
        actual_.columnas = sqlite3_column_count(stmt_.get());
        actual_.soloLectura = sqlite3_stmt_readonly(stmt_.get()) != 0;
        actual_.cambiaFilas =
            clasificar(QStringView(parseado_).mid(inicio, indiceCola - inicio), false).cambia;
        // A database opened read-only refuses a change before it runs, as Execute does.
        if (!actual_.soloLectura && conn_.openedReadOnly()) {
            stmt_.reset();
            error_ = SqliteConnection::MensajeSoloLectura();
            posError_ = actual_.inicio;
            lineaColumna(posError_, &lineaError_, &columnaError_);
            ms_ = reloj_.elapsed();
            return Estado::Error;
        }
        actual_.ultima = inicioSentencia(parseado_, indiceCola) >= parseado_.size();
        actual_.ultimaConFilas = actual_.columnas > 0 && (actual_.ultima || !hayFilasDespues(indiceCola));
        return Estado::Preparada;
    }
}

int EjecucionScript::alProgreso(void *self) {
    auto *e = static_cast<EjecucionScript *>(self);
    if (e->detener_)
        return 1;
    if (!e->mientrasEspera || e->relojPaso_.elapsed() < kPasoLargoMs)
        return 0;
    bool parar = true;
    try {
        parar = e->mientrasEspera();
    } catch (...) {
        // Nothing may cross SQLite's frames; a failing hook ends the statement.
    }
    e->relojPaso_.restart();
    if (parar)
        e->detener_ = true;
    return e->detener_ ? 1 : 0;
}

EjecucionScript::Estado EjecucionScript::avanzar(int ms) {
    if (!stmt_)
        return tomada_ ? Estado::Hecha : Estado::Fin;
    if (detener_) {
        stmt_.reset();
        ms_ = reloj_.elapsed();
        return Estado::Detenida;
    }
    sqlite3 *db = conn_.handle();
    // A change ends every other read first: SQLite refuses a change to a table being read.
    if (!actual_.soloLectura && filas_ == 0)
        conn_.terminarLecturas(nullptr);
    QElapsedTimer rebanada;
    rebanada.start();
    relojPaso_.start();
    int rc;
    {
        Vigilancia vigilancia(db, &EjecucionScript::alProgreso, this);
        for (int n = 1;; ++n) {
            enPaso_ = true;
            rc = sqlite3_step(stmt_.get());
            enPaso_ = false;
            if (rc != SQLITE_ROW)
                break;
            ++filas_;
            if (ms >= 0 && (n & 31) == 0 && rebanada.elapsed() >= ms) {
                ms_ = reloj_.elapsed();
                return Estado::Preparada;
            }
        }
    }
    ms_ = reloj_.elapsed();
    if (rc == SQLITE_DONE) {
        cambios_ = actual_.cambiaFilas ? qint64(sqlite3_changes64(db)) : 0;
        stmt_.reset();
        ++hechas_;
        return Estado::Hecha;
    }
    if (rc == SQLITE_INTERRUPT && detener_) {
        stmt_.reset();
        return Estado::Detenida;
    }
    fallar(db, sqlite3_error_offset(db));
    stmt_.reset();
    return Estado::Error;
}

Sentencia EjecucionScript::tomarSentencia() {
    tomada_ = true;
    return std::move(stmt_);
}

void EjecucionScript::terminarTomada(bool hecha, qint64 filas, qint64 ms) {
    filas_ = filas;
    ms_ = ms;
    if (hecha)
        ++hechas_;
    else
        detener_ = true;
}

void EjecucionScript::detener() { detener_ = true; }

void EjecucionScript::fallar(sqlite3 *db, int offsetBytes) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db));
    // The offset counts from the statement's first byte, where the text was handed over.
    if (offsetBytes >= 0 && byte_ + offsetBytes <= utf8_.size())
        posError_ = haciaOriginal(bytesAIndice(byte_ + offsetBytes));
    else
        posError_ = actual_.inicio;
    lineaColumna(posError_, &lineaError_, &columnaError_);
}

// ---- Texts ---------------------------------------------------------------------------

QString TextoErrorScript(int linea, int columna, const QString &mensaje) {
    return QStringLiteral("SQL Error at line %1, column %2.\r").arg(linea).arg(columna) + mensaje;
}

QString TextoProgresoScript(int numero, int total, int linea) {
    return QStringLiteral(" Script: statement %1 of %2 (line %3)").arg(numero).arg(total).arg(linea) + QChar(0x2026);
}

QString TextoDetenidoScript(int linea, int hechas, int total) {
    return QStringLiteral(" Script: stopped at line %1 after %2 of %3 statements").arg(linea).arg(hechas).arg(total);
}

QString TextoFinScript(int hechas) {
    return hechas == 1 ? QStringLiteral(" Script: 1 statement run")
                       : QStringLiteral(" Script: %1 statements run").arg(hechas);
}

QString ResumenSentencia(QStringView texto, int inicio, int fin) {
    constexpr int kMax = 200;
    QString out;
    out.reserve(kMax);
    bool blanco = false;
    for (int i = std::max(inicio, 0); i < std::min(fin, int(texto.size())) && out.size() < kMax; ++i) {
        const QChar c = texto.at(i);
        if (c.unicode() <= 32) {
            blanco = true;
            continue;
        }
        if (blanco && !out.isEmpty())
            out += QLatin1Char(' ');
        blanco = false;
        out += c;
    }
    return out.left(kMax);
}

QString ResultadoSentencia(const SentenciaScript &s, qint64 filas, qint64 cambios) {
    if (s.columnas > 0)
        return filas == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(filas);
    if (s.cambiaFilas)
        return cambios == 1 ? QStringLiteral("1 row changed") : QStringLiteral("%1 rows changed").arg(cambios);
    return QStringLiteral("done");
}
