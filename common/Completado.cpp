// completarSQL (see Completado.h).
#include "common/Completado.h"

#include "common/Configuracion.h"
#include "common/EsquemaCache.h"
#include "common/SqlTexto.h"
#include "data/SqliteConnection.h"
#include "data/TramosSQL.h"

#include <sqlite3.h>

#include <QSet>
#include <QVector>

namespace {

using Tabla = EsquemaCache::Tabla;

// The most items a list holds; the rest are reached by typing more of the name. A list of
// thousands of tables takes longer to build and show than a keystroke may, and nobody
// scrolls through it.
constexpr int kMaximoItems = 250;

// One token of the statement: its class, its span [inicio, fin) in the text and that text. par
// ties each parenthesis to its partner, so a whole group can be stepped over at once.
struct Tok {
    ClasePieza clase;
    int inicio;
    int fin;
    QString texto;
    int par = -1; // for "(": its ")" (or the end when still open); for ")": its "("
};

// A table in scope: a schema object, a CTE or a subquery, with the alias it goes by.
struct Fuente {
    QString nombre;
    QString esquema;
    QString alias;
    int grupo = -1; // a subquery: the index of its "("
};

// A common table expression from a WITH clause; grupo is the index of the "(" that holds its body.
struct Cte {
    QString nombre;
    QStringList columnas; // as declared: name(a, b) AS (…)
    int grupo = -1;
};

// Asks the linked SQLite's own keyword table, passing the word as UTF-8 with an explicit length.
bool esPalabraClave(const QString &s) {
    const QByteArray u = s.toUtf8();
    return sqlite3_keyword_check(u.constData(), int(u.size())) != 0;
}

// A quoted name's text without its delimiters, doubled ones single again.
QString sinComillas(QStringView t) {
    if (t.isEmpty())
        return QString();
    const QChar a = t.at(0);
    // "[" closes with "]"; any other quote closes with itself.
    const QChar c = a == QLatin1Char('[') ? QLatin1Char(']') : a;
    QStringView dentro = t.mid(1);
    // The closing delimiter is dropped only when present, so a quote still being typed keeps all
    // its text.
    if (dentro.size() > 0 && dentro.endsWith(c))
        dentro.chop(1);
    QString s = dentro.toString();
    // Only quote characters are doubled inside a name, so brackets are left alone: the name
    // written "a""b" gives a"b.
    if (a != QLatin1Char('['))
        s.replace(QString(2, c), QString(c));
    return s;
}

// Words that end a FROM list or begin another clause; never a table or an alias.
const char *const kClausulas[] = {"select", "from",  "where",  "group",     "having",    "order",   "limit",
                                  "on",     "using", "set",    "values",    "returning", "window",  "union",
                                  "except", "intersect", "join", "into",    "update",    "natural", "left",
                                  "right",  "full",  "inner",  "cross",     "outer",     "default", "begin",
                                  "end",    "as",    "offset", "do",        "with"};

// Works out one completion: ejecutar finds the statement at the cursor, turns it into tokens with
// matched parentheses, reads its CTEs and the tables in scope on each enclosing level, then
// chooses a context from the tokens before the typed word and fills r_. ejecutar appends to t_,
// alcance_ and ctes_ without clearing them, so each object serves a single call.
class Analisis {
public:
    Analisis(const QString &texto, int cursor, EsquemaCache &esquema, const OpcionesCompletado &op)
        : s_(texto), cursor_(cursor), esq_(esquema), op_(op) {}

    Completado ejecutar();

private:
    // ---- tokens ----
    bool es(int i, const char *palabra) const {
        // Only bare words match, so a quoted name spelled like a keyword is never taken for one.
        return i >= 0 && i < n() && t_[i].clase == ClasePieza::Palabra &&
               t_[i].texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
    }
    bool simbolo(int i, char c) const {
        return i >= 0 && i < n() && t_[i].clase == ClasePieza::Simbolo && t_[i].texto.size() == 1 &&
               t_[i].texto.at(0) == QLatin1Char(c);
    }
    bool esClausula(int i) const {
        for (const char *c : kClausulas)
            if (es(i, c))
                return true;
        return false;
    }
    // A token that can name a table: a quoted name or a word that is not a clause word.
    bool nombrable(int i) const {
        if (i < 0 || i >= n())
            return false;
        // A string literal cannot name a table; a quoted name can.
        if (t_[i].clase == ClasePieza::Nombre || t_[i].clase == ClasePieza::Cadena)
            return t_[i].clase == ClasePieza::Nombre;
        return t_[i].clase == ClasePieza::Palabra && !esClausula(i);
    }
    // A token that can be an alias: a quoted name or a word that is not a keyword.
    bool aliasable(int i) const {
        if (i < 0 || i >= n())
            return false;
        if (t_[i].clase == ClasePieza::Nombre)
            return true;
        // Stricter than nombrable: no SQLite keyword at all can be an alias, so in "FROM t WHERE"
        // WHERE is not taken as t's alias.
        return t_[i].clase == ClasePieza::Palabra && !esPalabraClave(t_[i].texto);
    }
    QString nombreDe(int i) const {
        return t_[i].clase == ClasePieza::Nombre ? sinComillas(t_[i].texto) : t_[i].texto;
    }
    int n() const { return int(t_.size()); }
    // The next token of the same level after `i` (a group counts as one token).
    int siguiente(int i) const { return simbolo(i, '(') ? t_[i].par + 1 : i + 1; }

    // A literal, quoted name or comment that one more character would still be part of.
    bool abierto(const PiezaSQL &k) const {
        // Appends one character after the piece and asks tramoEn where the piece's span then ends;
        // if the span swallows that character, the piece was never closed. A string not starting
        // with "'" is scanned from its second character.
        const int desde = k.clase == ClasePieza::Cadena && s_.at(k.inicio) != QLatin1Char('\'') ? k.inicio + 1 : k.inicio;
        int f = 0;
        tramoEn(QString(s_.left(k.fin) + QLatin1Char('x')), desde, &f);
        return f > k.fin;
    }

    // ---- the statement ----
    int leerFuente(int j, int fin, QVector<Fuente> &out) const;
    void leerFuentes(int a, int b, QVector<Fuente> &out) const;
    // The part of the level [a, b) holding token index `k`: compound selects split it.
    void segmento(int a, int b, int k, int *sa, int *sb) const;
    void leerCtes();
    QStringList columnasDeGrupo(int grupo, int prof) const;
    QStringList columnasDeFuente(const Fuente &f, int prof, bool *rowid = nullptr) const;
    const Cte *cte(const QString &nombre) const;
    // The last clause word before token `k` on its level, or -1.
    int clausulaAnterior(int k) const;

    // ---- offers ----
    void anadir(const QString &item, const QString &nombreCrudo);
    void anadirNombre(const QString &nombre, const QString &esquema = QString());
    void ofrecerObjetos();
    void ofrecerColumnas(const QString &calificador, const QString &esquemaCal);
    void ofrecerGeneral();
    void ofrecerUnion();
    bool coincide(const QString &crudo) const { return crudo.startsWith(r_.prefijo, Qt::CaseInsensitive); }

    QString s_;
    int cursor_;
    EsquemaCache &esq_;
    const OpcionesCompletado &op_;
    QVector<Tok> t_;
    int k_ = 0; // tokens before the word being typed
    QVector<Fuente> alcance_;
    QVector<Cte> ctes_;
    Completado r_;
    QSet<QString> vistos_;
};

Completado Analisis::ejecutar() {
    // Only the statement holding the cursor is analysed; the rest of the text is ignored.
    RangoSentencia rango = sentenciaEn(s_, cursor_);
    QVector<PiezaSQL> todos = piezasSQL(s_, rango.inicio, rango.fin);
    // A quote the user is typing is not closed yet, so the name would run on over the
    // rest of the statement (or up to the next quote): it ends at the cursor instead.
    for (const PiezaSQL &k : todos) {
        // Only the first quoted name that starts before the cursor and reaches it is examined; an
        // open one counts even when it ends exactly at the cursor.
        if (k.clase != ClasePieza::Nombre || k.inicio >= cursor_ || k.fin <= cursor_ - (abierto(k) ? 1 : 0))
            continue;
        const bool blancoDespues = cursor_ >= s_.size() || s_.at(cursor_).unicode() <= 32;
        // A closing quote is put in at the cursor and the statement is read again, so the tokens
        // after the cursor come out as they will once the name is closed.
        if (abierto(k) || blancoDespues || s_.mid(cursor_, k.fin - cursor_).contains(QLatin1Char('\n'))) {
            const QChar q = s_.at(k.inicio) == QLatin1Char('[') ? QLatin1Char(']') : s_.at(k.inicio);
            s_.insert(cursor_, q);
            rango = sentenciaEn(s_, cursor_);
            todos = piezasSQL(s_, rango.inicio, rango.fin);
        }
        break;
    }
    // By default the completion goes in at the cursor with an empty prefix.
    r_.inicio = cursor_;
    // Where the cursor stands among the tokens: inside one, or just past it.
    for (const PiezaSQL &k : todos) {
        // Only the piece that holds the cursor or ends exactly at it matters here.
        if (k.fin < cursor_ || k.inicio >= cursor_)
            continue;
        switch (k.clase) {
        case ClasePieza::Cadena:
        case ClasePieza::Comentario: {
            const bool linea = k.clase == ClasePieza::Comentario && s_.at(k.inicio) == QLatin1Char('-');
            // Inside a literal or comment, right after a line comment or in an open one, nothing
            // is offered and r_ comes back empty; just after a closed literal, analysis goes on.
            if (cursor_ < k.fin || linea || abierto(k))
                return r_;
            break;
        }
        case ClasePieza::Numero:
        case ClasePieza::Parametro:
            return r_;
        case ClasePieza::Nombre:
            // The prefix is the text between the opening quote and the cursor, with doubled quotes
            // made single, and comillas makes every offered name come quoted.
            if (cursor_ < k.fin || abierto(k)) { // typing inside the quotes
                const QChar q = s_.at(k.inicio);
                r_.comillas = true;
                r_.inicio = k.inicio;
                r_.prefijo = s_.mid(k.inicio + 1, cursor_ - k.inicio - 1);
                if (q != QLatin1Char('['))
                    r_.prefijo.replace(QString(2, q), QString(q));
            }
            break;
        case ClasePieza::Palabra:
            // For "SELECT na|me" the prefix is "na" and the item will replace the text from "n".
            r_.inicio = k.inicio;
            r_.prefijo = s_.mid(k.inicio, cursor_ - k.inicio);
            break;
        default:
            break;
        }
    }
    // The statement's tokens, comments left out, with their parentheses matched.
    QVector<int> pila;
    for (const PiezaSQL &k : todos) {
        if (k.clase == ClasePieza::Comentario)
            continue;
        // The word being typed is left out, so it is never read as a table, alias or clause word.
        if (k.inicio >= r_.inicio && k.inicio < cursor_)
            continue; // the word being typed
        // k_ ends up as the number of tokens that end at or before the typed word.
        if (k.fin <= r_.inicio)
            k_ = int(t_.size()) + 1;
        Tok t{k.clase, k.inicio, k.fin, s_.mid(k.inicio, k.fin - k.inicio)};
        t_.append(t);
        const int i = int(t_.size()) - 1;
        if (simbolo(i, '(')) {
            pila.append(i);
        } else if (simbolo(i, ')') && !pila.isEmpty()) {
            t_[i].par = pila.last();
            t_[pila.takeLast()].par = i;
        }
    }
    for (int abierto : pila) t_[abierto].par = n(); // still open: runs to the statement's end
    leerCtes();

    // The levels around the cursor, innermost first, and their tables.
    QVector<int> niveles;
    // Groups opened before the cursor and closed at or after it enclose it; prepending while
    // scanning forward leaves the innermost first.
    for (int i = 0; i < k_; ++i) {
        if (simbolo(i, '(') && t_[i].par >= k_)
            niveles.prepend(i);
    }
    niveles.append(-1); // the statement itself
    int dentro = k_;
    // Each level is narrowed to the compound-select part that holds the inner level (or the
    // cursor), so tables of a sibling UNION branch stay out of scope.
    for (int g : niveles) {
        const int a = g + 1, b = g < 0 ? n() : qMin(t_[g].par, n());
        int sa = a, sb = b;
        segmento(a, b, dentro, &sa, &sb);
        leerFuentes(sa, sb, alcance_);
        dentro = g;
    }
    // A trigger body edited on its own gets its table through the options; NEW and OLD are aliases
    // of it.
    if (!op_.tablaTrigger.isEmpty()) {
        alcance_.append(Fuente{op_.tablaTrigger, QString(), QStringLiteral("new")});
        alcance_.append(Fuente{op_.tablaTrigger, QString(), QStringLiteral("old")});
    } else if (es(0, "create")) {
        // CREATE [TEMP] TRIGGER … ON table … BEGIN: NEW and OLD name that table.
        int i = 1;
        if (es(i, "temp") || es(i, "temporary"))
            ++i;
        if (es(i, "trigger")) {
            // Groups are stepped over, and the search stops at BEGIN, so only the trigger's header
            // is searched for ON.
            for (; i < n() && !es(i, "begin"); i = siguiente(i)) {
                if (es(i, "on") && nombrable(i + 1)) {
                    const bool conEsquema = simbolo(i + 2, '.') && nombrable(i + 3);
                    const QString tabla = nombreDe(conEsquema ? i + 3 : i + 1);
                    const QString esquema = conEsquema ? nombreDe(i + 1) : QString();
                    alcance_.append(Fuente{tabla, esquema, QStringLiteral("new")});
                    alcance_.append(Fuente{tabla, esquema, QStringLiteral("old")});
                    break;
                }
            }
        }
    }

    // What the cursor follows.
    const int p = k_ - 1;
    // "alias." or "table." offers columns; in "main.t." p - 3 is main and p - 1 is t.
    if (simbolo(p, '.') && nombrable(p - 1)) {
        r_.contexto = ContextoCompletado::Columnas;
        r_.automatico = true;
        const bool conEsquema = simbolo(p - 2, '.') && nombrable(p - 3);
        ofrecerColumnas(nombreDe(p - 1), conEsquema ? nombreDe(p - 3) : QString());
        return r_;
    }
    // "IF EXISTS" is looked past, so "DROP TABLE IF EXISTS" is still judged by TABLE.
    const bool existe = es(p, "exists") && es(p - 1, "if");
    const int q = existe ? p - 2 : p;
    // After CREATE TABLE a new name is being written, so existing objects are not offered there.
    const bool nuevaTabla = es(q, "table") && (es(q - 1, "create") || es(q - 1, "temp") || es(q - 1, "temporary") ||
                                               es(q - 1, "virtual"));
    bool objetos = es(q, "from") || es(q, "join") || es(q, "into") || es(q, "update") || (es(q, "table") && !nuevaTabla);
    if (es(p - 2, "update") && es(p - 1, "or"))
        objetos = true; // UPDATE OR REPLACE …
    if (es(p, "on") && es(0, "create")) {
        // CREATE INDEX … ON, CREATE TRIGGER … ON: a table, unless a query's join is meant.
        objetos = true;
        // Any SELECT, JOIN or BEGIN earlier in the statement means this ON belongs to a join
        // inside a query or a trigger body.
        for (int i = 0; i < p; ++i)
            if (es(i, "select") || es(i, "join") || es(i, "begin"))
                objetos = false;
    }
    // After a comma in a FROM or join list, another table is expected.
    if (simbolo(p, ',')) {
        const int c = clausulaAnterior(p);
        if (es(c, "from") || es(c, "join") || es(c, "on"))
            objetos = true; // FROM a, …
    }
    if (objetos) {
        r_.contexto = ContextoCompletado::Objetos;
        r_.automatico = true;
        ofrecerObjetos();
        return r_;
    }
    // INSERT INTO t ( … : t's columns.
    for (int i = p; i >= 0 && (simbolo(i, ',') || simbolo(i, '(') || nombrable(i)); --i) {
        if (simbolo(i, '(') && t_[i].par >= k_ && nombrable(i - 1)) {
            const bool conEsquema = simbolo(i - 2, '.') && nombrable(i - 3);
            const int antes = conEsquema ? i - 4 : i - 2;
            if (es(antes, "into")) {
                r_.contexto = ContextoCompletado::Columnas;
                // Inside an INSERT column list the list opens by itself only after two typed
                // characters.
                r_.automatico = r_.prefijo.size() >= 2;
                ofrecerColumnas(nombreDe(i - 1), conEsquema ? nombreDe(i - 3) : QString());
                return r_;
            }
            break;
        }
    }
    // After a join's ON, conditions built from foreign keys come first, then the usual names.
    if (es(p, "on")) {
        r_.contexto = ContextoCompletado::Union;
        r_.automatico = true;
        ofrecerUnion();
        ofrecerGeneral();
        return r_;
    }
    r_.contexto = ContextoCompletado::General;
    // General completion opens by itself only from two typed characters.
    r_.automatico = r_.prefijo.size() >= 2;
    ofrecerGeneral();
    return r_;
}

int Analisis::clausulaAnterior(int k) const {
    for (int i = k - 1; i >= 0; --i) {
        // A closed group is stepped over whole; a ")" with no partner is treated as any other
        // token.
        if (simbolo(i, ')') && t_[i].par >= 0) {
            i = t_[i].par;
            continue;
        }
        if (simbolo(i, '('))
            return -1; // the level begins here
        // AS and join modifiers are not clauses of their own, so "FROM a LEFT JOIN b, …" still
        // finds JOIN.
        if (esClausula(i) && !es(i, "as") && !es(i, "natural") && !es(i, "left") && !es(i, "right") &&
            !es(i, "full") && !es(i, "inner") && !es(i, "cross") && !es(i, "outer"))
            return i;
    }
    return -1;
}

// Splits [a, b) at UNION, EXCEPT, INTERSECT, ";" and BEGIN and keeps the part holding k: in
// "SELECT a FROM x UNION SELECT b FROM y" with k in the second SELECT, *sa lands just after UNION.
void Analisis::segmento(int a, int b, int k, int *sa, int *sb) const {
    *sa = a;
    *sb = b;
    for (int i = a; i < b; i = siguiente(i)) {
        const bool corte = es(i, "union") || es(i, "except") || es(i, "intersect") || simbolo(i, ';') || es(i, "begin");
        if (!corte)
            continue;
        if (i < k)
            *sa = i + 1;
        else {
            *sb = i;
            return;
        }
    }
}

// Reads one table source starting at j and returns the index after it; when nothing there can be a
// source, j comes back unchanged, which is why callers take qMax(i + 1, …) to keep advancing.
int Analisis::leerFuente(int j, int fin, QVector<Fuente> &out) const {
    if (j >= fin)
        return j;
    Fuente f;
    if (simbolo(j, '(')) {
        f.grupo = j;
        j = t_[j].par + 1;
    } else if (nombrable(j)) {
        f.nombre = nombreDe(j);
        ++j;
        if (simbolo(j, '.') && nombrable(j + 1)) {
            f.esquema = f.nombre;
            f.nombre = nombreDe(j + 1);
            j += 2;
        }
        // The arguments of a table-valued function are stepped over so the alias after them is
        // still read.
        if (simbolo(j, '(')) // a table-valued function's arguments
            j = t_[j].par + 1;
    } else {
        return j;
    }
    if (es(j, "as") && aliasable(j + 1)) {
        f.alias = nombreDe(j + 1);
        j += 2;
    } else if (aliasable(j)) {
        f.alias = nombreDe(j);
        ++j;
    }
    out.append(f);
    return j;
}

// FROM and JOIN open a list in which commas bring more sources; INTO and UPDATE read a single
// target and open no list.
void Analisis::leerFuentes(int a, int b, QVector<Fuente> &out) const {
    bool enFrom = false;
    for (int i = a; i < b && i < n();) {
        if (es(i, "from") || es(i, "join")) {
            enFrom = true;
            i = qMax(i + 1, leerFuente(i + 1, b, out));
        } else if (es(i, "into")) {
            enFrom = false;
            i = qMax(i + 1, leerFuente(i + 1, b, out));
        } else if (es(i, "update")) {
            enFrom = false;
            int j = i + 1;
            // Steps over "OR" and the conflict word after it, as in UPDATE OR REPLACE t.
            if (es(j, "or"))
                j += 2;
            i = qMax(i + 1, leerFuente(j, b, out));
        } else if (enFrom && simbolo(i, ',')) {
            i = qMax(i + 1, leerFuente(i + 1, b, out));
        } else {
            // Any other clause word ends the list; ON, USING and join words keep it going, since a
            // join may follow them.
            if (esClausula(i) && !es(i, "on") && !es(i, "using") && !es(i, "as") && !es(i, "natural") &&
                !es(i, "left") && !es(i, "right") && !es(i, "full") && !es(i, "inner") && !es(i, "cross") &&
                !es(i, "outer"))
                enFrom = false;
            i = siguiente(i);
        }
    }
}

// Every WITH in the statement is read, at any level, so a CTE name is known everywhere in it.
void Analisis::leerCtes() {
    for (int i = 0; i < n(); ++i) {
        if (!es(i, "with"))
            continue;
        int j = i + 1;
        if (es(j, "recursive"))
            ++j;
        while (nombrable(j)) {
            Cte c;
            c.nombre = nombreDe(j++);
            if (simbolo(j, '(')) {
                // Every name or word inside the column list is taken as a declared column.
                for (int m = j + 1; m < t_[j].par && m < n(); ++m)
                    if (nombrable(m) || t_[m].clase == ClasePieza::Palabra)
                        c.columnas << nombreDe(m);
                j = t_[j].par + 1;
            }
            if (!es(j, "as"))
                break;
            ++j;
            if (es(j, "not"))
                ++j;
            if (es(j, "materialized"))
                ++j;
            if (!simbolo(j, '('))
                break;
            c.grupo = j;
            ctes_.append(c);
            j = t_[j].par + 1;
            if (!simbolo(j, ','))
                break;
            ++j;
        }
    }
}

// Matches case-insensitively and returns the first CTE of that name; the pointer points into
// ctes_.
const Cte *Analisis::cte(const QString &nombre) const {
    for (const Cte &c : ctes_)
        if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A subquery gives the columns of its SELECT, an unqualified CTE its declared columns or else its
// SELECT's, and any other name the schema cache's columns. rowid is set only for a schema table;
// the depth cap stops a CTE or subquery that refers to itself.
QStringList Analisis::columnasDeFuente(const Fuente &f, int prof, bool *rowid) const {
    if (rowid)
        *rowid = false;
    if (prof > 8)
        return {};
    if (f.grupo >= 0)
        return columnasDeGrupo(f.grupo, prof + 1);
    if (f.esquema.isEmpty())
        if (const Cte *c = cte(f.nombre))
            return c->columnas.isEmpty() ? columnasDeGrupo(c->grupo, prof + 1) : c->columnas;
    const EsquemaCache::Objeto *o = esq_.buscar(f.nombre, f.esquema);
    if (!o)
        return {};
    const Tabla *t = esq_.tabla(*o);
    if (!t)
        return {};
    if (rowid)
        *rowid = t->tieneRowid;
    return t->columnas;
}

QStringList Analisis::columnasDeGrupo(int grupo, int prof) const {
    if (grupo < 0 || grupo >= n() || prof > 8)
        return {};
    // Looks for the first SELECT on the group's own level and takes its result columns up to the
    // first clause that follows them.
    const int a = grupo + 1, b = qMin(t_[grupo].par, n());
    int sel = -1;
    for (int i = a; i < b; i = siguiente(i))
        if (es(i, "select")) {
            sel = i;
            break;
        }
    if (sel < 0)
        return {};
    int fin = b;
    for (int i = sel + 1; i < b; i = siguiente(i))
        if (es(i, "from") || es(i, "union") || es(i, "except") || es(i, "intersect") || es(i, "where") ||
            es(i, "group") || es(i, "order") || es(i, "limit") || es(i, "window")) {
            fin = i;
            break;
        }
    QVector<Fuente> fuentes;
    int sa = a, sb = b;
    segmento(a, b, sel, &sa, &sb);
    // The sources are read from the SELECT to the end of its compound part, so "*" expands to its
    // own FROM list.
    leerFuentes(sel, sb, fuentes);
    QStringList out;
    QVector<int> item;
    // Turns one result item into names: "*" gives every source's columns, "x.*" those of the
    // source whose alias (or name, when it has none) is x, and a trailing name counts when it
    // stands alone or follows AS, ".", a name, ")", a number or a string. "t.a" gives a, "count(*)
    // n" gives n, "a + 1" gives nothing.
    auto cerrar = [&] {
        if (item.isEmpty())
            return;
        const int u = item.last();
        const int m = int(item.size());
        if (m == 1 && simbolo(u, '*')) {
            for (const Fuente &f : fuentes) out << columnasDeFuente(f, prof + 1);
        } else if (m >= 3 && simbolo(u, '*') && simbolo(item[m - 2], '.')) {
            const QString x = nombreDe(item[m - 3]);
            for (const Fuente &f : fuentes)
                if ((f.alias.isEmpty() ? f.nombre : f.alias).compare(x, Qt::CaseInsensitive) == 0)
                    out << columnasDeFuente(f, prof + 1);
        } else if (nombrable(u) || aliasable(u)) {
            const int antes = m >= 2 ? item[m - 2] : -1;
            if (m == 1 || es(antes, "as") || simbolo(antes, '.') || nombrable(antes) || simbolo(antes, ')') ||
                (antes >= 0 && (t_[antes].clase == ClasePieza::Numero || t_[antes].clase == ClasePieza::Cadena)))
                out << nombreDe(u);
        }
        item.clear();
    };
    for (int i = sel + 1; i < fin; i = siguiente(i)) {
        // DISTINCT and ALL are skipped only at the start of an item.
        if (item.isEmpty() && (es(i, "distinct") || es(i, "all")))
            continue;
        if (simbolo(i, ',')) {
            cerrar();
            continue;
        }
        item.append(i);
    }
    cerrar();
    return out;
}

// ---- offers ----

void Analisis::anadir(const QString &item, const QString &nombreCrudo) {
    // Once the list holds kMaximoItems, nothing more is added.
    if (r_.items.size() >= kMaximoItems)
        return;
    // Matching is done on the raw name, not on the quoted form shown; items holding either of the
    // two control characters tested are left out.
    if (!coincide(nombreCrudo) || item.contains(QChar(3)) || item.contains(QChar(4)))
        return;
    // Duplicates are found case-insensitively, and the first spelling added wins.
    const QString k = item.toLower();
    if (vistos_.contains(k))
        return;
    vistos_.insert(k);
    r_.items.append(item);
}

void Analisis::anadirNombre(const QString &nombre, const QString &esquema) {
    if (!coincide(nombre) && (esquema.isEmpty() || !coincide(esquema + QLatin1Char('.') + nombre)))
        return; // most names of a large schema go here, before any quoting work
    if (r_.items.size() >= kMaximoItems)
        return;
    // The name is quoted when the user opened a quote, otherwise only when it needs quoting.
    const QString escrito = NombreSQL(nombre, r_.comillas ? EstiloNombre::Comillas : EstiloNombre::SiHaceFalta);
    if (esquema.isEmpty()) {
        anadir(escrito, nombre);
        return;
    }
    // Another schema's object: matched by its own name or by "schema.name".
    // temp and main read bare as schema names, though both are keywords.
    const bool propio = esquema == QLatin1String("temp") || esquema == QLatin1String("main");
    const QString item =
        (propio ? esquema : NombreSQL(esquema, EstiloNombre::SiHaceFalta)) + QLatin1Char('.') + escrito;
    // When the bare name already matches, the prefix itself is passed, since it is sure to match;
    // otherwise "schema.name" is tested.
    anadir(item, coincide(nombre) ? r_.prefijo : esquema + QLatin1Char('.') + nombre);
}

void Analisis::ofrecerObjetos() {
    // CTEs come before schema objects; objects of main are written without their schema.
    for (const Cte &c : ctes_) anadirNombre(c.nombre);
    for (const EsquemaCache::Objeto &o : esq_.objetos())
        anadirNombre(o.nombre, o.esquema == QLatin1String("main") ? QString() : o.esquema);
}

void Analisis::ofrecerColumnas(const QString &cal, const QString &esquemaCal) {
    QStringList columnas;
    bool rowid = false;
    bool hallado = false;
    // Looked up in this order: an alias in scope, a schema name (whose tables are offered
    // instead), a source without alias of that table name, and finally the schema cache directly.
    if (esquemaCal.isEmpty()) {
        for (const Fuente &f : alcance_)
            if (!f.alias.isEmpty() && f.alias.compare(cal, Qt::CaseInsensitive) == 0) {
                columnas = columnasDeFuente(f, 0, &rowid);
                hallado = true;
                break;
            }
        if (!hallado) {
            // A schema name: its tables.
            for (const QString &e : esq_.esquemas())
                if (e.compare(cal, Qt::CaseInsensitive) == 0) {
                    for (const EsquemaCache::Objeto &o : esq_.objetos())
                        if (o.esquema == e)
                            anadirNombre(o.nombre);
                    return;
                }
        }
        if (!hallado)
            for (const Fuente &f : alcance_)
                if (f.alias.isEmpty() && f.grupo < 0 && f.nombre.compare(cal, Qt::CaseInsensitive) == 0) {
                    columnas = columnasDeFuente(f, 0, &rowid);
                    hallado = true;
                    break;
                }
    }
    if (!hallado) // a table not (yet) in the FROM list, or a CTE
        columnas = columnasDeFuente(Fuente{cal, esquemaCal, QString()}, 0, &rowid);
    for (const QString &c : std::as_const(columnas)) anadirNombre(c);
    // rowid is offered last, and only for a table that has one and has no column of that name.
    if (rowid && !columnas.contains(QStringLiteral("rowid"), Qt::CaseInsensitive))
        anadir(QStringLiteral("rowid"), QStringLiteral("rowid"));
}

void Analisis::ofrecerUnion() {
    // The table just joined and the ones before it: a foreign key between them gives the
    // condition, with each side written as the statement names it.
    int on = k_ - 1;
    QVector<Fuente> antes;
    int nivel = -1;
    for (int i = on - 1; i >= 0; --i)
        if (simbolo(i, '(') && t_[i].par >= on) {
            nivel = i;
            break;
        }
    int sa = nivel + 1, sb = on;
    segmento(nivel + 1, on, on, &sa, &sb);
    leerFuentes(sa, on, antes);
    if (antes.size() < 2)
        return;
    const Fuente &nueva = antes.last();
    // Subqueries and CTEs carry no foreign keys, so they yield no schema object.
    auto objeto = [this](const Fuente &f) -> const EsquemaCache::Objeto * {
        return f.grupo >= 0 || (f.esquema.isEmpty() && cte(f.nombre)) ? nullptr : esq_.buscar(f.nombre, f.esquema);
    };
    auto nombre = [](const Fuente &f) {
        return NombreSQL(f.alias.isEmpty() ? f.nombre : f.alias, EstiloNombre::SiHaceFalta);
    };
    const EsquemaCache::Objeto *on2 = objeto(nueva);
    if (!on2)
        return;
    const EsquemaCache::Objeto o2 = *on2;
    // Each parent column is the key's own listed column or, when none is listed, the parent's
    // primary key column at the same position. If either is missing the result is empty and
    // nothing is offered: a key on orders(customer_id) to customers with primary key id gives
    // "o.customer_id = c.id".
    auto condicion = [this](const EsquemaCache::ClaveForanea &fk, const QString &hijo, const QString &padre,
                            const Tabla &tPadre) {
        QStringList partes;
        for (int i = 0; i < fk.columnas.size(); ++i) {
            QString cp = fk.columnasPadre.value(i);
            if (cp.isEmpty())
                cp = tPadre.clavePrimaria.value(i);
            if (cp.isEmpty())
                return QString();
            partes << hijo + QLatin1Char('.') + NombreSQL(fk.columnas.at(i), EstiloNombre::SiHaceFalta) +
                          QStringLiteral(" = ") + padre + QLatin1Char('.') + NombreSQL(cp, EstiloNombre::SiHaceFalta);
        }
        return partes.join(QStringLiteral(" AND "));
    };
    // Earlier tables are tried nearest first, and keys are followed both ways: from each earlier
    // table to the new one, then from the new one to it.
    for (int i = int(antes.size()) - 2; i >= 0; --i) {
        const EsquemaCache::Objeto *on1 = objeto(antes[i]);
        if (!on1)
            continue;
        const EsquemaCache::Objeto o1 = *on1;
        const Tabla *pt1 = esq_.tabla(o1);
        const Tabla t1 = pt1 ? *pt1 : Tabla();
        const Tabla *pt2 = esq_.tabla(o2);
        const Tabla t2 = pt2 ? *pt2 : Tabla();
        // The parent table is matched by name only, whatever its schema.
        auto mismo = [](const QString &tabla, const EsquemaCache::Objeto &o) {
            return tabla.compare(o.nombre, Qt::CaseInsensitive) == 0;
        };
        for (const auto &fk : t1.foraneas)
            if (mismo(fk.tablaPadre, o2)) {
                const QString c = condicion(fk, nombre(antes[i]), nombre(nueva), t2);
                if (!c.isEmpty())
                    anadir(c, c);
            }
        for (const auto &fk : t2.foraneas)
            if (mismo(fk.tablaPadre, o1)) {
                const QString c = condicion(fk, nombre(nueva), nombre(antes[i]), t1);
                if (!c.isEmpty())
                    anadir(c, c);
            }
    }
}

void Analisis::ofrecerGeneral() {
    // Columns in scope come first, then keywords and functions, then CTEs and objects; with the
    // kMaximoItems cap, earlier groups win when the list fills up.
    for (const Fuente &f : std::as_const(alcance_))
        for (const QString &c : columnasDeFuente(f, 0)) anadirNombre(c);
    // Inside quotes only names are offered, never keywords or functions.
    if (!r_.comillas) {
        // Keywords and functions in the letter case the user types in.
        bool minusculas = false;
        // Any lowercase letter in the prefix gives lowercase keywords; a non-empty prefix without
        // one gives uppercase functions.
        for (QChar c : std::as_const(r_.prefijo))
            if (c.isLower())
                minusculas = true;
        const bool mayusculas = !minusculas && !r_.prefijo.isEmpty();
        const int total = sqlite3_keyword_count();
        QStringList palabras;
        for (int i = 0; i < total; ++i) {
            const char *p = nullptr;
            int largo = 0;
            if (sqlite3_keyword_name(i, &p, &largo) == SQLITE_OK)
                palabras << QString::fromLatin1(p, largo);
        }
        palabras.sort();
        for (const QString &w : std::as_const(palabras)) anadir(minusculas ? w.toLower() : w, w);
        for (const QString &f : esq_.funciones()) anadir(mayusculas ? f.toUpper() : f, f);
    }
    for (const Cte &c : ctes_) anadirNombre(c.nombre);
    for (const EsquemaCache::Objeto &o : esq_.objetos())
        anadirNombre(o.nombre, o.esquema == QLatin1String("main") ? QString() : o.esquema);
}

} // namespace

Completado completarSQL(const QString &texto, int cursor, EsquemaCache &esquema, const OpcionesCompletado &opciones) {
    // A cursor out of range is clamped to the text, so the position is always valid.
    cursor = qBound(0, cursor, int(texto.size()));
    return Analisis(texto, cursor, esquema, opciones).ejecutar();
}

bool CompletadoAutomatico(const Configuracion &config) {
    // Completion opening by itself is on unless the setting says otherwise.
    return config.leerBool(QStringLiteral("Misc"), QStringLiteral("AutoComplete"), true);
}
