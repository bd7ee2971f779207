// Slices of a result read from a timer (see LecturaResultado.h).
#include "widgets/LecturaResultado.h"

#include "data/AppError.h"
#include "data/SqliteQuery.h"
#include "widgets/Comandos.h"
#include "widgets/EsperaAtendida.h"

LecturaResultado::LecturaResultado(SqliteQuery *query, EsperaAtendida *espera, QObject *parent)
    : QObject(parent), query_(query), espera_(espera) {
    // A zero interval fires whenever the event loop comes round again, so slices alternate with
    // repaints and input.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &LecturaResultado::rebanada);
    query_->whileWaiting = [this] {
        espera_->atender();
        return false;
    };
}

void LecturaResultado::continuar() {
    if (query_->fetching())
        timer_.start();
}

void LecturaResultado::rebanada() {
    if (!query_->fetching()) {
        timer_.stop();
        return;
    }
    // The timer keeps running, so a slice skipped here is tried again on its next timeout.
    if (enRebanada_ || EsperaAtendida::atendiendo())
        return;
    enRebanada_ = true;
    QString error;
    {
        TramoEspera tramo(*espera_);
        try {
            query_->fetchMore(rebanadaMs);
        } catch (const std::exception &e) {
            // The error is kept and emitted only after the wait's scope and the slice flag are
            // closed.
            error = textoError(e);
        }
    }
    enRebanada_ = false;
    if (!query_->fetching())
        timer_.stop();
    if (!error.isNull())
        emit fallo(error);
}
