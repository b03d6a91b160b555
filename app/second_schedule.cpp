// The per-second schedule.
#include "app/second_schedule.h"

// The longer periods are all multiples of 5, so testing them inside the first branch loses none.
// The other three give way: n = 80 is a multiple of 16 but does 5-second work, so the next
// parkAirportStep comes at 96.
SecondWork gf_secondWork(std::int32_t n) {
    SecondWork work;
    if (n % 5 == 0) {
        work.every5 = true;
        work.every15 = n % 15 == 0;
        work.every30 = n % 30 == 0;
        work.everyMinute = n % 60 == 0;
        work.every20Minutes = n % 1200 == 0;
        work.everyDay = n % 86400 == 0;
    } else {
        work.parkAirportStep = n % 16 == 0;
        work.readerLamps = n % 59 == 0;
        work.duplicateStatic = n % 61 == 0;
    }
    return work;
}

void PrintTo(const SecondWork& work, std::ostream* out) {
    *out << "{5:" << work.every5 << " 15:" << work.every15 << " 30:" << work.every30 << " 60:" << work.everyMinute
         << " 1200:" << work.every20Minutes << " 86400:" << work.everyDay << " 16:" << work.parkAirportStep
         << " 59:" << work.readerLamps << " 61:" << work.duplicateStatic << "}";
}
