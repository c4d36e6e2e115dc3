// Model replies as Markdown.
#include "FuzzInput.h"
#include "MarkdownBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MarkdownParser::parse(FuzzInput::text(data, size));
    return 0;
}
