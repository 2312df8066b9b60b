/*
 * Flattens a render result into lines in a fixed order: the tile's layer tree, the frames and
 * title targets, one line per application, and last the external tree if there is one. describe()
 * drives the other helpers, and two results count as equal when their strings match. Pixels,
 * filters, baselines and transition styles are not written, so differences in those go unnoticed.
 */
#pragma once
// A render result written out as text (layer tree with names and frames, then every target),
// so two renders can be compared as wholes and a difference reads as a diff.
#include <cstdio>
#include <string>

#include "blocks/CompactBlockRenderResult.h"
#include "platform/layers/TextLayer.h"

namespace vintrel::testing {

// Three decimals hide tiny rounding differences: 10.3601 and 10.3604 both print as 10.360. A tiny
// negative value still prints as -0.000 and differs from 0.000.
inline std::string describeRect(const graphics::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f %.3f %.3f %.3f)", r.minX(), r.minY(), r.width(), r.height());
    return text;
}

// Writes a parent before its children and indents two spaces per level. Sublayers keep their
// order, so a changed stacking order shows up as a difference.
inline void describeLayer(const layers::Layer& layer, int depth, std::string& out) {
    out += std::string(std::size_t(depth) * 2, ' ') + "[" + layer.name() + "] " + describeRect(layer.frame());
    if (auto text = dynamic_cast<const layers::TextLayer*>(&layer)) out += " \"" + text->string() + "\"";
    char extra[64];
    std::snprintf(extra, sizeof extra, " r=%.3f o=%.2f", layer.cornerRadius(), layer.opacity());
    out += extra;
    out += "\n";
    for (const auto& sub : layer.sublayers()) describeLayer(*sub, depth + 1, out);
}

// Takes an optional so that required and optional targets share one path; the title target, which
// is not optional, converts on the call. Of the image only its presence is recorded.
inline std::string describeTarget(const std::optional<CompactBlockTitleTarget>& t) {
    if (!t) return "none";
    char size[32];
    std::snprintf(size, sizeof size, " %.3f", t->fontSize);
    return describeRect(t->rect) + size + (t->image ? " image" : "");
}

// The main layer must exist, as it is dereferenced unchecked; only the external one may be
// missing.
inline std::string describe(const CompactBlockRenderResult& r) {
    std::string out;
    describeLayer(*r.layer, 0, out);
    out += "transition " + describeRect(r.transitionFrame) + " surface " + describeRect(r.surfaceFrame) + "\n";
    out += "title " + describeTarget(r.titleTarget) + (r.showsTitle ? " shown" : " hidden") + "\n";
    out += "count " + describeTarget(r.countTarget) + "\nempty " + describeTarget(r.emptyLabelTarget) + "\n";
    out += "disclosure " + describeTarget(r.disclosureTarget) +
           (r.disclosureFrame ? " slot " + describeRect(*r.disclosureFrame) : "") + "\n";
    out += r.launchesApplications ? "launches\n" : "opens\n";
    for (const auto& a : r.applicationTargets)
        out += "app " + a.application.resolved.application.name + " " + describeRect(a.rect) + " icon " +
               describeRect(a.transitionRect) + " name " + describeTarget(a.transitionNameTarget) + "\n";
    // Starts again at depth 0, so the external root stands unindented like the first one.
    if (r.externalLayer) describeLayer(*r.externalLayer, 0, out);
    return out;
}

}  // namespace vintrel::testing
