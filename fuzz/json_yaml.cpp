// The JSON and YAML converter: the input read as both, and what reads written in the other form.
#include "FuzzInput.h"
#include "JsonYaml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    JsonYaml::detect(text);
    for (const JsonYaml::Kind kind : {JsonYaml::Kind::json, JsonYaml::Kind::yaml}) {
        const auto parsed = JsonYaml::parse(text, kind);
        if (const auto *node = std::get_if<YamlNode::Ptr>(&parsed); node && *node) {
            std::string json;
            JsonYaml::writeJSON(**node, true, 2, 0, json);
            JsonYaml::emitYAML(**node);
        }
    }
    return 0;
}
