// The one transport record.
#include "console/screen/transport.h"

namespace lpda {

Transport& transport() {
    static Transport the_transport;
    return the_transport;
}

void reset_transport() { transport() = Transport{}; }

}  // namespace lpda
