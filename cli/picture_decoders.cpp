#include "picture_decoders.h"

namespace kestrin::cli {

std::vector<const PictureDecoder*> CommandLineDecoders() {
    return {};
}

}  // namespace kestrin::cli
