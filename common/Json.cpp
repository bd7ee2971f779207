// The JSON check and layout of the value window (see Json.h).
#include "common/Json.h"

#include <vector>

namespace {

// Only these four bytes count as blanks between tokens, so any other byte, such as a form feed, is
// read as text and fails where a value or delimiter is expected.
bool blanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool digito(char c) { return c >= '0' && c <= '9'; }
bool hexa(char c) { return digito(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of the well-formed UTF-8 sequence starting at p (lead byte >= 0x80), 0 when it
// is not one.
int secuenciaUtf8(const unsigned char *p, const unsigned char *fin) {
    // The lead byte sets the length and the allowed range of the second byte. 0xE0 needs A0..BF,
    // which refuses overlong forms; 0xED stops at 9F, which refuses surrogate code points; 0xF4
    // stops at 8F, which refuses anything above U+10FFFF. C0, C1, F5..FF and bare continuation
    // bytes return 0.
    const unsigned char c = p[0];
    int n = 0;
    unsigned char min2 = 0x80, max2 = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) { n = 3; min2 = 0xA0; }
    else if (c >= 0xE1 && c <= 0xEC) n = 3;
    else if (c == 0xED) { n = 3; max2 = 0x9F; }
    else if (c >= 0xEE && c <= 0xEF) n = 3;
    else if (c == 0xF0) { n = 4; min2 = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) { n = 4; max2 = 0x8F; }
    else return 0;
    // A sequence cut short by the end of the text is not counted as one.
    if (fin - p < n) return 0;
    if (p[1] < min2 || p[1] > max2) return 0;
    // Bytes after the second only need the form 10xxxxxx, because the second byte's range already
    // rules out the bad cases.
    for (int i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return n;
}

// Makes one forward pass over the bytes with the single cursor i_. On failure, i_ is left on the
// offending byte and motivo_ holds the reason set by the step that failed. fallo turns the two
// into the result.
class Analizador {
public:
    explicit Analizador(QByteArrayView t) : p_(t.data()), n_(t.size()) {}

    AnalisisJson ejecutar() {
        AnalisisJson r;
        saltarBlancos();
        // contenedor is set before the check, and fallo clears it. It is therefore true only for
        // valid text whose top value is an object or array.
        if (i_ < n_ && (p_[i_] == '{' || p_[i_] == '['))
            r.contenedor = true;
        if (!valores(r))
            return fallo(r);
        saltarBlancos();
        // Any non-blank byte after the top value fails. For example, "1 2" fails at byte 2.
        if (i_ < n_) {
            motivo_ = QStringLiteral("text after the end of the value");
            return fallo(r);
        }
        r.valido = true;
        return r;
    }

private:
    AnalisisJson fallo(AnalisisJson &r) {
        r.valido = false;
        r.contenedor = false;
        r.byte = i_;
        r.motivo = motivo_;
        // Line and column of the fault, the column counted in characters.
        int linea = 1;
        qint64 inicioLinea = 0;
        for (qint64 k = 0; k < i_ && k < n_; ++k)
            if (p_[k] == '\n') { ++linea; inicioLinea = k + 1; }
        int columna = 1;
        for (qint64 k = inicioLinea; k < i_ && k < n_; ++k)
            if ((static_cast<unsigned char>(p_[k]) & 0xC0) != 0x80) ++columna;
        r.linea = linea;
        r.columna = columna;
        return r;
    }

    void saltarBlancos() {
        while (i_ < n_ && blanco(p_[i_])) ++i_;
    }

    bool esperado(const char *que) {
        // The message tells apart text that ran out from text holding the wrong byte.
        motivo_ = i_ >= n_ ? QStringLiteral("the text ends where %1 was expected").arg(QLatin1String(que))
                           : QStringLiteral("%1 expected").arg(QLatin1String(que));
        return false;
    }

    // Every value of the text, containers kept on a stack of their own.
    bool valores(AnalisisJson &r) {
        // Nesting is tracked on this vector instead of by recursion, so the depth is bounded by
        // kProfundidadMaximaJson rather than by the call stack.
        std::vector<char> pila; // '{' or '['
        for (;;) {
            // A value starts here.
            saltarBlancos();
            if (i_ >= n_)
                return esperado("a value");
            const char c = p_[i_];
            if (c == '{' || c == '[') {
                // When the stack already holds the maximum number of openers, one more fails, and
                // profundidad reports one level over the limit.
                if (int(pila.size()) >= kProfundidadMaximaJson) {
                    motivo_ = QStringLiteral("nested more than %1 levels deep").arg(kProfundidadMaximaJson);
                    r.profundidad = int(pila.size()) + 1;
                    return false;
                }
                pila.push_back(c);
                r.profundidad = std::max(r.profundidad, int(pila.size()));
                ++i_;
                saltarBlancos();
                if (c == '{') {
                    // An empty object closes at once and falls through as a finished value. A
                    // non-empty one reads its first name and colon, then goes back to read the
                    // value.
                    if (i_ < n_ && p_[i_] == '}') { ++i_; pila.pop_back(); }
                    else if (!nombre()) return false;
                    else continue;
                } else {
                    // For a non-empty array, continue goes back to read its first element.
                    if (i_ < n_ && p_[i_] == ']') { ++i_; pila.pop_back(); }
                    else continue;
                }
            } else if (!escalar()) {
                return false;
            }
            // After a value: close containers or go on to the next member or element.
            for (;;) {
                // An empty stack after a value means the top value is complete. ejecutar then
                // checks for trailing text.
                if (pila.empty())
                    return true;
                saltarBlancos();
                const char cierre = pila.back() == '{' ? '}' : ']';
                // Closing a container finishes a value of its parent, so the loop looks again for
                // the parent's delimiter.
                if (i_ < n_ && p_[i_] == cierre) { ++i_; pila.pop_back(); continue; }
                if (i_ < n_ && p_[i_] == ',') {
                    ++i_;
                    // In an object, a comma must be followed by the next name and colon before the
                    // value. A trailing comma, as in [1,], fails in the outer loop because ']'
                    // does not start a value.
                    if (pila.back() == '{') {
                        saltarBlancos();
                        if (!nombre()) return false;
                    }
                    break;
                }
                return esperado(pila.back() == '{' ? "',' or '}'" : "',' or ']'");
            }
        }
    }

    // A member's name and its colon.
    bool nombre() {
        if (i_ >= n_ || p_[i_] != '"')
            return esperado("a name in double quotes");
        if (!cadena()) return false;
        saltarBlancos();
        if (i_ >= n_ || p_[i_] != ':')
            return esperado("':'");
        ++i_;
        return true;
    }

    bool escalar() {
        const char c = p_[i_];
        if (c == '"') return cadena();
        if (c == '-' || digito(c)) return numero();
        // A literal is chosen by its first letter. "tru" at the end fails with the word message,
        // not the text-ends one.
        for (const char *lit : {"true", "false", "null"}) {
            const qint64 len = qint64(std::char_traits<char>::length(lit));
            if (c == lit[0]) {
                // Only the literal's bytes are compared. In "truex", the 'x' then fails as text
                // after a value or as a missing delimiter.
                if (n_ - i_ >= len && QByteArrayView(p_ + i_, len) == QByteArrayView(lit, len)) {
                    i_ += len;
                    return true;
                }
                motivo_ = QStringLiteral("invalid word (true, false or null expected)");
                return false;
            }
        }
        return esperado("a value");
    }

    bool cadena() {
        ++i_; // the opening quote
        const auto *u = reinterpret_cast<const unsigned char *>(p_);
        while (i_ < n_) {
            const unsigned char c = u[i_];
            if (c == '"') { ++i_; return true; }
            // Tab and newline are below 0x20 too, so they must be written as escapes.
            if (c < 0x20) { motivo_ = QStringLiteral("control character in a string (write it as an escape)"); return false; }
            if (c == '\\') {
                // A backslash as the last byte leaves the loop and is reported as text ending
                // inside a string.
                if (i_ + 1 >= n_) break;
                const char e = p_[i_ + 1];
                if (e == 'u') {
                    for (int k = 2; k < 6; ++k)
                        if (i_ + k >= n_ || !hexa(p_[i_ + k])) {
                            motivo_ = QStringLiteral("\\u must be followed by four hexadecimal digits");
                            return false;
                        }
                    i_ += 6;
                } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                           e == 't') {
                    i_ += 2;
                } else {
                    motivo_ = QStringLiteral("invalid escape in a string");
                    return false;
                }
                continue;
            }
            // Non-ASCII bytes must form well-formed UTF-8. Any other byte advances by one.
            if (c >= 0x80) {
                const int len = secuenciaUtf8(u + i_, u + n_);
                if (len == 0) { motivo_ = QStringLiteral("invalid UTF-8"); return false; }
                i_ += len;
                continue;
            }
            ++i_;
        }
        motivo_ = QStringLiteral("the text ends inside a string");
        return false;
    }

    // Follows the JSON number grammar. "01" reads "0" and then fails at '1' outside the number.
    // "-", "1." and "1e" fail here as invalid numbers.
    bool numero() {
        if (p_[i_] == '-') ++i_;
        if (i_ < n_ && p_[i_] == '0') {
            ++i_;
        } else if (i_ < n_ && digito(p_[i_])) {
            while (i_ < n_ && digito(p_[i_])) ++i_;
        } else {
            motivo_ = QStringLiteral("invalid number");
            return false;
        }
        if (i_ < n_ && p_[i_] == '.') {
            ++i_;
            if (i_ >= n_ || !digito(p_[i_])) { motivo_ = QStringLiteral("invalid number"); return false; }
            while (i_ < n_ && digito(p_[i_])) ++i_;
        }
        if (i_ < n_ && (p_[i_] == 'e' || p_[i_] == 'E')) {
            ++i_;
            if (i_ < n_ && (p_[i_] == '+' || p_[i_] == '-')) ++i_;
            if (i_ >= n_ || !digito(p_[i_])) { motivo_ = QStringLiteral("invalid number"); return false; }
            while (i_ < n_ && digito(p_[i_])) ++i_;
        }
        return true;
    }

    const char *p_;
    qint64 n_;
    qint64 i_ = 0;
    QString motivo_;
};

} // namespace

QString AnalisisJson::mensaje() const {
    if (valido)
        return QString();
    return QStringLiteral("Invalid JSON at line %1, column %2: %3").arg(linea).arg(columna).arg(motivo);
}

AnalisisJson analizarJson(QByteArrayView texto) { return Analizador(texto).ejecutar(); }

// Only text that passes analizarJson is re-laid. Invalid text comes back unchanged, so the loop
// can rely on closed strings and balanced brackets. For example, {"a":[1,2]} becomes "{", then "
// \"a\": [" and "    1," and "    2" and "  ]" and "}" on their own lines.
QByteArray sangrarJson(QByteArrayView texto) {
    if (!analizarJson(texto).valido)
        return texto.toByteArray();
    const char *p = texto.data();
    const qint64 n = texto.size();
    QByteArray out;
    // The reserve is a guess for the added indentation; append grows past it when needed.
    out.reserve(qsizetype(n + n / 2 + 16));
    int nivel = 0;
    auto nuevaLinea = [&out](int nivel) {
        out.append('\n');
        out.append(qsizetype(nivel) * 2, ' ');
    };
    for (qint64 i = 0; i < n;) {
        const char c = p[i];
        // Blanks from the input are dropped; the layout is rebuilt only from the newlines and
        // two-space indents added here.
        if (blanco(c)) { ++i; continue; }
        if (c == '"') {
            // Copied as written, escapes and all.
            qint64 j = i + 1;
            while (j < n && p[j] != '"') j += p[j] == '\\' ? 2 : 1;
            out.append(p + i, qsizetype(j + 1 - i));
            i = j + 1;
            continue;
        }
        if (c == '{' || c == '[') {
            const char cierre = c == '{' ? '}' : ']';
            qint64 j = i + 1;
            while (j < n && blanco(p[j])) ++j;
            // Example: "[ ]" becomes "[]".
            if (j < n && p[j] == cierre) { // an empty container stays on its line
                out.append(c).append(cierre);
                i = j + 1;
                continue;
            }
            out.append(c);
            // The level is raised before the newline, so the contents sit one indent deeper. A
            // closer lowers it first, so the closer lines up with its opener's line.
            nuevaLinea(++nivel);
            ++i;
            continue;
        }
        if (c == '}' || c == ']') {
            nuevaLinea(--nivel);
            out.append(c);
            ++i;
            continue;
        }
        if (c == ',') { out.append(','); nuevaLinea(nivel); ++i; continue; }
        if (c == ':') { out.append(": "); ++i; continue; }
        // A number or a literal: up to the next delimiter.
        qint64 j = i;
        while (j < n && !blanco(p[j]) && p[j] != ',' && p[j] != '}' && p[j] != ']' && p[j] != ':') ++j;
        out.append(p + i, qsizetype(j - i));
        i = j;
    }
    return out;
}
