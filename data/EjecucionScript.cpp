// Running every statement of a script (see EjecucionScript.h).
#include "data/EjecucionScript.h"

#include "data/TramosSQL.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// How long one step may hold the thread before the window gets a turn.
constexpr qint64 kPasoLargoMs = 50;
// SQLite calls the progress handler after this many virtual machine instructions.
constexpr int kInstruccionesProgreso = 1000;

// A byte of a word: ASCII letters, digits and "_", and every byte of a non-ASCII
// character (SQLite reads those as part of a name).
bool esLetraPalabra(char b) {
    const unsigned c = static_cast<unsigned char>(b);
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

bool esLetra(char b) {
    const unsigned c = static_cast<unsigned char>(b);
    return c >= 0x80 || c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// A keyword, in any letter case.
bool esPalabra(QByteArrayView w, const char *k) {
    const size_t n = std::strlen(k);
    if (size_t(w.size()) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if ((static_cast<unsigned char>(w[qsizetype(i)]) | 0x20) != static_cast<unsigned char>(k[i]))
            return false;
    return true;
}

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
ClaseTexto clasificar(QByteArrayView s, bool returning = true) {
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
        const char ch = s[i];
        if (ch == '(') {
            ++nivel;
            ++i;
            continue;
        }
        if (ch == ')') {
            --nivel;
            ++i;
            continue;
        }
        if (!esLetra(ch)) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && esLetraPalabra(s[j])) ++j;
        const QByteArrayView w = s.sliced(i, j - i);
        i = j;
        if (nivel != 0)
            continue;
        auto es = [&w](const char *k) { return esPalabra(w, k); };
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
int finUltimoToken(QByteArrayView s, int inicio, int fin) {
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
        if (static_cast<unsigned char>(s[i]) > 32)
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

} // namespace

EjecucionScript::EjecucionScript(SqliteConnection &conn, QByteArray utf8) : conn_(conn), texto_(std::move(utf8)) {
    reloj_.start();
    horaBase_ = QDateTime::currentDateTimeUtc();
    // Most scripts hold no colon at all: then the text runs as it is, unshared.
    if (texto_.contains(':'))
        parseado_ = parsearParametros(texto_, &ajustes_);
    else
        parseado_ = texto_;
    total_ = contarSentencias(QByteArrayView(parseado_));
}

EjecucionScript::EjecucionScript(SqliteConnection &conn, const QString &texto)
    : EjecucionScript(conn, texto.toUtf8()) {}

EjecucionScript::~EjecucionScript() = default;

int EjecucionScript::haciaOriginal(int p) const {
    if (ajustes_.empty())
        return p;
    // The last change at or before p says how far the original text has moved.
    auto it = std::upper_bound(ajustes_.begin(), ajustes_.end(), p,
                               [](int v, const std::pair<int, int> &a) { return v < a.first; });
    return it == ajustes_.begin() ? p : p + std::prev(it)->second;
}

int EjecucionScript::linea(int posicion) {
    if (posicion < lineaPos_) { // never happens in a run; kept exact all the same
        lineaPos_ = 0;
        lineaNum_ = 1;
    }
    const char *d = texto_.constData();
    for (const char *p = d + lineaPos_, *fin = d + posicion;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(fin - p)))) != nullptr; ++p)
        ++lineaNum_;
    lineaPos_ = posicion;
    return lineaNum_;
}

void EjecucionScript::lineaColumna(int posicion, int *lin, int *col) const {
    posicion = std::clamp(posicion, 0, int(texto_.size()));
    const char *d = texto_.constData();
    int l = 1, inicioLinea = 0;
    for (int i = 0; i < posicion; ++i)
        if (d[i] == '\n') {
            ++l;
            inicioLinea = i + 1;
        }
    // Characters, not bytes: every byte but a UTF-8 continuation starts one.
    int c = 1;
    for (int i = inicioLinea; i < posicion; ++i)
        if ((static_cast<unsigned char>(d[i]) & 0xC0) != 0x80)
            ++c;
    *lin = l;
    *col = c;
}

bool EjecucionScript::hayFilasDespues(int desde) {
    const QByteArrayView s(parseado_);
    const int n = int(s.size());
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
        const PosicionSentencia p = siguienteSentencia(s, i);
        if (p.inicio >= n) {
            siguienteConFilas_ = n;
            return false;
        }
        const ClaseTexto c = clasificar(s.sliced(p.inicio, p.fin - p.inicio));
        bool filas = c.filas;
        if (c.pragma) {
            // Only SQLite knows which pragmas answer with rows. One that does not prepare
            // yet counts as none: the statement before it then shows its rows, and the
            // pragma's own replace them should it return any after all.
            sqlite3_stmt *crudo = nullptr;
            if (sqlite3_prepare_v2(conn_.handle(), s.data() + p.inicio, p.fin - p.inicio, &crudo, nullptr) ==
                SQLITE_OK)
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
    inicioNs_ = leerReloj();
    recienPreparada_ = true;
    if (!conn_.connected())
        conn_.connect();
    sqlite3 *db = conn_.handle();
    const QByteArrayView s(parseado_);
    const char *z = parseado_.constData();
    const int n = int(s.size());
    for (;;) {
        // Where it ends SQLite says; the scanner is asked only when SQLite cannot.
        const int inicio = proximo_ >= byte_ ? proximo_ : inicioSentencia(s, byte_);
        if (inicio >= n)
            return Estado::Fin;
        // From the statement's first byte: SQLite's offsets then count from it.
        byte_ = inicio;
        SentenciaScript st;
        st.numero = actual_.numero + 1;
        st.inicio = st.fin = haciaOriginal(inicio);
        st.linea = linea(st.inicio);
        actual_ = st;
        if (detener_) {
            actual_.fin = haciaOriginal(siguienteSentencia(s, inicio).fin);
            return Estado::Detenida;
        }

        sqlite3_stmt *crudo = nullptr;
        const char *cola = nullptr;
        // The length counts the closing NUL, or SQLite copies the rest of the text.
        const int rc = sqlite3_prepare_v3(db, z + byte_, n - byte_ + 1, 0, &crudo, &cola);
        stmt_.reset(crudo);
        if (rc != SQLITE_OK) {
            actual_.fin = haciaOriginal(siguienteSentencia(s, inicio).fin);
            fallar(db, sqlite3_error_offset(db));
            ms_ = (leerReloj() - inicioNs_) / 1000000;
            return Estado::Error;
        }
        const int bytesCola = int(cola - z);
        byte_ = bytesCola;
        if (!stmt_) { // nothing SQLite would run (the scanner saw more than it did)
            proximo_ = -1;
            continue;
        }
        // Where SQLite ended it, less the blanks its tail took along.
        int fin = bytesCola;
        while (fin > inicio && static_cast<unsigned char>(z[fin - 1]) <= 32) --fin;
        // A last statement without its ";" ends where the text does, comments after it
        // included: it ends at its last token.
        if (fin > inicio && z[fin - 1] != ';')
            fin = finUltimoToken(s, inicio, fin);
        actual_.fin = haciaOriginal(fin);
        actual_.columnas = sqlite3_column_count(stmt_.get());
        actual_.soloLectura = sqlite3_stmt_readonly(stmt_.get()) != 0;
        actual_.cambiaFilas = clasificar(s.sliced(inicio, bytesCola - inicio), false).cambia;
        // A database opened read-only refuses a change before it runs, as Execute does.
        if (!actual_.soloLectura && conn_.openedReadOnly()) {
            stmt_.reset();
            error_ = SqliteConnection::MensajeSoloLectura();
            posError_ = actual_.inicio;
            lineaColumna(posError_, &lineaError_, &columnaError_);
            ms_ = (leerReloj() - inicioNs_) / 1000000;
            return Estado::Error;
        }
        proximo_ = inicioSentencia(s, bytesCola);
        actual_.ultima = proximo_ >= n;
        actual_.ultimaConFilas = actual_.columnas > 0 && (actual_.ultima || !hayFilasDespues(bytesCola));
        return Estado::Preparada;
    }
}

int EjecucionScript::alProgreso(void *self) {
    auto *e = static_cast<EjecucionScript *>(self);
    if (e->detener_)
        return 1;
    if (!e->mientrasEspera || e->leerReloj() - e->pasoNs_ < kPasoLargoMs * 1000000)
        return 0;
    bool parar = true;
    try {
        parar = e->mientrasEspera();
    } catch (...) {
        // Nothing may cross SQLite's frames; a failing hook ends the statement.
    }
    e->pasoNs_ = e->leerReloj();
    if (parar)
        e->detener_ = true;
    return e->detener_ ? 1 : 0;
}

EjecucionScript::Estado EjecucionScript::avanzar(int ms) {
    if (!stmt_)
        return tomada_ ? Estado::Hecha : Estado::Fin;
    if (detener_) {
        stmt_.reset();
        ms_ = (leerReloj() - inicioNs_) / 1000000;
        return Estado::Detenida;
    }
    sqlite3 *db = conn_.handle();
    // A change ends every other read first: SQLite refuses a change to a table being read.
    if (!actual_.soloLectura && filas_ == 0)
        conn_.terminarLecturas(nullptr);
    // A statement just prepared starts from siguiente()'s reading of the clock: one
    // reading less per statement, which a script of 100,000 notices.
    if (!recienPreparada_)
        leerReloj();
    recienPreparada_ = false;
    pasoNs_ = ahoraNs_;
    const qint64 rebanada = ahoraNs_;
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
            if (ms >= 0 && (n & 31) == 0 && leerReloj() - rebanada >= qint64(ms) * 1000000) {
                ms_ = (ahoraNs_ - inicioNs_) / 1000000;
                return Estado::Preparada;
            }
        }
    }
    ms_ = (leerReloj() - inicioNs_) / 1000000;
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

QDateTime EjecucionScript::horaUtc() const { return horaBase_.addMSecs(ahoraNs_ / 1000000); }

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
    if (offsetBytes >= 0 && byte_ + offsetBytes <= parseado_.size())
        posError_ = haciaOriginal(byte_ + offsetBytes);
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

QString ResumenSentencia(QByteArrayView utf8, int inicio, int fin) {
    constexpr int kMax = 200;
    // Up to kMax characters, blanks run together: the bytes of whole characters only.
    QByteArray out;
    out.reserve(kMax + 8);
    int caracteres = 0;
    bool blanco = false;
    const int hasta = std::min(fin, int(utf8.size()));
    for (int i = std::max(inicio, 0); i < hasta; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c <= 32) {
            blanco = true;
            continue;
        }
        const bool empieza = (c & 0xC0) != 0x80;
        if (empieza) {
            if (caracteres + (blanco && !out.isEmpty() ? 1 : 0) >= kMax)
                break;
            if (blanco && !out.isEmpty()) {
                out += ' ';
                ++caracteres;
            }
            blanco = false;
            ++caracteres;
        }
        out += char(c);
    }
    return QString::fromUtf8(out);
}

QString ResultadoSentencia(const SentenciaScript &s, qint64 filas, qint64 cambios) {
    if (s.columnas > 0)
        return filas == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(filas);
    if (s.cambiaFilas)
        return cambios == 1 ? QStringLiteral("1 row changed") : QStringLiteral("%1 rows changed").arg(cambios);
    return QStringLiteral("done");
}
