/*
 * Turns the probed environment into one ordered JSON object and derives the readable rows from
 * that object. WriteEnvironment goes through both steps, so a field added in EnvironmentJson shows
 * up in the rows without further work. Only the nested "libraries" object has a layout that both
 * functions must agree on.
 */
#include "report/environment_report.h"

#include <ostream>

nlohmann::ordered_json EnvironmentJson(const Environment& e)
{
    // ordered_json keeps the order of insertion, so the order of the statements below is the order
    // of the output. Moving one moves its field.
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const auto& [key, value] : e.libraryFields)
        fields[key] = value;
    // Tests whether a value is present, not whether it is zero: CPU 0 for the X server is still
    // written.
    const auto addPresent = [&](const char* key, const auto& value) {
        if (value)
            fields[key] = *value;
    };
    // A key already set above keeps its place and takes the new value.
    for (const auto& [key, value] : e.sideLibraries)
        fields[key] = value;
    if (!e.libraries.empty()) {
        nlohmann::ordered_json libraries = nlohmann::ordered_json::object();
        for (const auto& [side, loaded] : e.libraries) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const LoadedLibrary& library : loaded) {
                nlohmann::ordered_json entry = {{"name", library.name}, {"file", library.file}};
                // An unknown version leaves the key out instead of storing an empty text;
                // EnvironmentRows checks for the key and then drops the brackets.
                if (!library.version.empty())
                    entry["version"] = library.version;
                list.push_back(std::move(entry));
            }
            libraries[side] = std::move(list);
        }
        fields["libraries"] = std::move(libraries);
    }
    addPresent("gl_vendor", e.glVendor);
    addPresent("gl_renderer", e.glRenderer);
    addPresent("gl_version", e.glVersion);
    addPresent("x_display", e.xDisplay);
    addPresent("x_vendor", e.xVendor);
    addPresent("x_release", e.xRelease);
    addPresent("screen_width", e.screenWidth);
    addPresent("screen_height", e.screenHeight);
    addPresent("screen_depth", e.screenDepth);
    fields["cpu_model"] = e.cpuModel;
    fields["cpu_features"] = e.cpuFeatures;
    fields["logical_cores"] = e.logicalCores;
    fields["operating_system"] = e.operatingSystem;
    fields["kernel"] = e.kernel;
    fields["compiler"] = e.compiler;
    fields["build_type"] = e.buildType;
    fields["optimised"] = e.optimised;
    fields["sanitised"] = e.sanitised;
    fields["allocator"] = AllocatorPolicyName(e.allocator);
    // The two thresholds are listed only under the policy that uses them.
    if (e.allocator == AllocatorPolicy::kKeepFreedMemory) {
        fields["allocator_trim_threshold"] = kKeptTrimThreshold;
        fields["allocator_top_pad"] = kKeptTopPad;
    }
    fields["freed_memory"] = e.freedMemoryKept ? "kept" : "returned";
    fields["placement"] = e.placement.description;
    addPresent("x_server_cpu", e.placement.xServerCpu);
    return fields;
}

std::vector<std::pair<std::string, std::string>> EnvironmentRows(const nlohmann::ordered_json& fields)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [key, value] : fields.items()) {
        // A "libraries" field that is not an object falls through to the general cases, so it
        // still gets a row.
        if (key == "libraries" && value.is_object()) {
            // One row per library and side. A missing name or file reads as empty text instead of
            // throwing, as the fields may come from elsewhere than EnvironmentJson.
            for (const auto& [side, list] : value.items())
                for (const nlohmann::ordered_json& library : list)
                    rows.emplace_back("library " + side + " " + library.value("name", std::string()),
                                      library.value("file", std::string()) +
                                          (library.contains("version")
                                               ? " (" + library.at("version").get<std::string>() + ")"
                                               : ""));
        } else if (value.is_string()) {
            // Strings are fetched, not dumped, because dump would put them in quotes and escape
            // them.
            rows.emplace_back(key, value.get<std::string>());
        } else if (value.is_boolean()) {
            rows.emplace_back(key, value.get<bool>() ? "yes" : "no");
        } else {
            // Numbers and anything nested appear as their JSON text, 1280 as "1280".
            rows.emplace_back(key, value.dump());
        }
    }
    return rows;
}

void WriteEnvironment(std::ostream& out, const Environment& environment)
{
    // Lines end in a plain newline and the stream is flushed once after the last.
    for (const auto& [key, text] : EnvironmentRows(EnvironmentJson(environment)))
        out << key << ": " << text << "\n";
    out << std::flush;
}
