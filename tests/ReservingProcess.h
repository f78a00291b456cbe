#pragma once

// A test program started again as "<test> --reserve <path> <cache folder>"
// stands in for a program that holds a reservation: it reserves the path as a
// run does, says "reserved" on its standard output and waits to be killed.
#include "CacheFolder.h"
#include "OutputReservation.h"

#include <QCoreApplication>

#include <iostream>
#include <unistd.h>

namespace rendolia::test {

inline bool IsReservingProcess(int argc, char *argv[])
{
    return argc == 4 && qstrcmp(argv[1], "--reserve") == 0;
}

inline int ReserveAndWait(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    TOutputReservation Reservation(TCacheFolder::Open(QString::fromLocal8Bit(argv[3])));
    if (Reservation.Reserve(QString::fromLocal8Bit(argv[2])) != TOutputReservation::TStatus::Reserved)
        return 1;
    std::cout << "reserved" << std::endl;
    ::pause();
    return 0;
}

} // namespace rendolia::test
