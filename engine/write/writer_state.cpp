/*
 * Creates the state lazily in run.Writer, so later calls share one object.
 */
#include "write/writer_state.h"

namespace kestrin {

WriterState& WriterOf(RunState& run) {
    if (!run.Writer) {
        run.Writer = std::make_shared<WriterState>();
    }
    return *run.Writer;
}

}  // namespace kestrin
