/*
 * Computes the settings block's frames by hand from its bounds, the layout scale and measured text
 * heights. layout() fixes the shared header, footer and button frames first, then gives the space
 * between them to one method per page body. Labels are measured at their final width, and spare
 * height goes into gaps, the illustration or the grid buttons. The gesture and grid controls exist
 * once and sit on the launch page or on onboarding pages, so the onboarding_ branches here must
 * agree with assembleTree().
 */
#include <algorithm>
#include <cmath>

#include "settings/DashboardSettingsBlockView.h"
#include "store/DashboardStore.h"

namespace vintrel {

using graphics::Rect;

namespace {

// The height a label needs `width` points wide, in whole points.
double measure(const ui::Label& label, double width) {
    // The floor of 1 keeps a collapsed page from measuring text at zero width; rounding up keeps
    // the last line from losing a fraction of a point.
    return std::ceil(label.sizeThatFits(std::max(width, 1.0)).height);
}

graphics::Size intrinsic(const ui::View& view) { return view.intrinsicContentSize(); }

// A label beside a switch at the right: the row is as tall as the taller of the two (at least
// 28 points), each centred in it. Answers the row's height.
double layoutSwitchRow(ui::Label& label, ui::Switch& control, double top, double width, double labelInset = 0) {
    // Only the label gives way: labelInset narrows it while the switch stays at the right edge.
    // With a width of 300 and a switch of 40 by 22, the label gets 300 - 40 - 12 = 248. If it is
    // 17 high, the row is 28, the label starts 5.5 below top and the switch 3.
    const graphics::Size switchSize = intrinsic(control);
    const double labelWidth = std::max(width - switchSize.width - 12 - labelInset, 0.0);
    const double labelHeight = measure(label, labelWidth);
    const double row = std::max({labelHeight, 28.0, switchSize.height});
    label.setFrame({0, top + (row - labelHeight) / 2, labelWidth, labelHeight});
    control.setFrame({width - switchSize.width, top + (row - switchSize.height) / 2, switchSize.width, switchSize.height});
    return row;
}

}  // namespace

// The gesture label stands in for body text: update() gives it the same font as the buttons and
// the recorder, whose heights are derived from this value.
double DashboardSettingsBlockView::bodyLineHeight() const {
    return p_.gestureLabel->font().metrics().lineHeight();
}

void DashboardSettingsBlockView::layout() {
    const Rect b = bounds();
    const double W = b.width(), H = b.height();
    const double s = layoutScale_;
    const double cw = std::max(W - 40, 0.0);
    const DashboardSettings& settings = inputs_.store->document().settings;

    if (!transitioning_)
        for (const auto& pageView : {p_.launchPage, p_.gesturePage, p_.layoutPage, p_.analyticsPage}) pageView->setFrame(b);

    // Header.
    const double titleX = s * settings.compactGridContentInset;
    const double th = s * std::max(std::ceil(1.25 * settings.compactBlockTitleFontSize), 22.0);
    const Rect titleFrame{titleX, 10 * s, std::max(W - 2 * titleX, 0.0), th};
    // The count ends at the right margin, whatever its length in the language. Its frame
    // reaches 12 points into the margin: small text drawn at one pixel per point takes hinted
    // advances and can come out a few pixels wider than measured, and a label aligned to its
    // own right edge would cut its last digit there.
    const double progressText = std::ceil(p_.launchProgressLabel->intrinsicContentSize().width);
    // One measurement serves the four counts, as their texts differ only in the step number. With
    // W = 400 and a text 60 wide the frame runs from 320 to 392 and the text ends at 380.
    const Rect progressFrame{std::max(W - 20 - progressText, 0.0), 10 * s, std::min(progressText + 12, W), th};
    for (const auto& title : {p_.titleLabel, p_.gestureTitleLabel, p_.layoutTitleLabel, p_.analyticsTitleLabel})
        title->setFrame(titleFrame);
    for (const auto& progress : {p_.launchProgressLabel, p_.gestureProgressLabel, p_.layoutProgressLabel, p_.analyticsProgressLabel})
        progress->setFrame(progressFrame);

    // Footer.
    const double fh = measure(*p_.footerLabel, cw);
    const Rect footerFrame{20, H - 20 - fh, cw, fh};
    for (const auto& footer : {p_.footerLabel, p_.gestureFooterLabel, p_.layoutFooterLabel}) footer->setFrame(footerFrame);

    const double lh = bodyLineHeight();
    const double bh = std::max(lh + 10, 28.0);
    const double intrinsicWidth = std::max({intrinsic(*p_.closeButton).width, intrinsic(*p_.doneButton).width, 84.0});
    // Both buttons take the wider one's width, at least 84, capped at half the row. With W = 320,
    // cw is 280 and the cap 135: the right button starts at 165, the left at 165 - 10 - 135 = 20,
    // on the margin.
    const double bw = std::min(intrinsicWidth, std::max((cw - 10) / 2, 0.0));
    const Rect doneFrame{W - 20 - bw, footerFrame.minY() - 8 - bh, bw, bh};
    const Rect closeFrame{doneFrame.minX() - 10 - bw, doneFrame.minY(), bw, bh};
    p_.doneButton->setFrame(doneFrame);
    p_.closeButton->setFrame(closeFrame);
    const double bt = titleFrame.maxY() + 10;
    p_.scrollView->setFrame({20, bt, cw, std::max(doneFrame.minY() - 8 - bt, 0.0)});
    // Must come before layoutLaunchRows(), which reads the bounds that this pass gives the scroll
    // view's contentView().
    p_.scrollView->layoutSubtreeIfNeeded();

    layoutLaunchRows(bh);
    layoutAnalyticsBody(bh, bt);

    p_.gestureBackButton->setFrame(closeFrame);
    p_.gestureNextButton->setFrame(doneFrame);
    p_.gestureBody->setFrame({20, bt, cw, std::max(doneFrame.minY() - 8 - bt, 0.0)});
    layoutGestureBody();

    p_.layoutBody->setFrame({20, bt, cw, std::max(closeFrame.minY() - 8 - bt, 0.0)});
    p_.layoutBackButton->setFrame(closeFrame);
    p_.layoutNextButton->setFrame(doneFrame);
    layoutInitialLayoutBody();
}

// Adds up the rows at their least height, turns the spare height into gaps, then places the rows
// downward with y as the running bottom edge. The scroll view's contentView() is the visible
// window; p_.contentView is the document inside it.
void DashboardSettingsBlockView::layoutLaunchRows(double bh) {
    const double lh = bodyLineHeight();
    const Rect visible = p_.scrollView->contentView()->bounds();
    const double P = std::max(visible.width(), 0.0);
    const double V = visible.height();

    // The recorder takes 42% of the width, within 112 to 168. P = 300 gives 126; a visible clear
    // button costs 26 plus a gap of 6, leaving 300 - 126 - 8 - 32 = 134 for the label.
    const double rw = std::min(std::max(0.42 * P, 112.0), 168.0);
    const double cb = p_.clearShortcutButton->isHidden() ? 0 : 26;
    const double rh = std::max(lh + 4, 24.0);
    const double slw = std::max(P - rw - 8 - (cb > 0 ? cb + 6 : 0), 0.0);
    const double srh = std::max(rh, measure(*p_.shortcutLabel, slw));
    const double ew = std::max(P - intrinsic(*p_.gestureSwitch).width - 12, 0.0);
    const double oh = std::max(lh + 6, 28.0);
    const double permissionHeight = measure(*p_.gesturePermissionLabel, P);
    const double ex = onboarding_ ? 0
                                  : oh + permissionHeight + std::max(measure(*p_.gestureLabel, ew), 28.0) +
                                        measure(*p_.initialLayoutLabel, P) + 8;
    // k is 0 when the rows barely fit and 1 with 90 points to spare: V = 300 with 255 needed gives
    // 0.5 and gaps of 5. The approval and error texts are not in the sum, so they can still push
    // the rows past V.
    const double k = std::clamp((V - (ex + srh + std::max(measure(*p_.loginLabel, ew), 28.0) + 4)) / 90, 0.0, 1.0);
    const double g = 10 * k;

    // Login row; in onboarding the approval control is a small icon beside the switch.
    const bool approvalIcon = onboarding_ && !p_.approvalButton->isHidden();
    double y = layoutSwitchRow(*p_.loginLabel, *p_.loginSwitch, 0, P, approvalIcon ? 30 : 0);
    if (approvalIcon)
        p_.approvalButton->setFrame({p_.loginSwitch->frame().minX() - 32, p_.loginSwitch->frame().midY() - 12, 24, 24});
    if (!p_.approvalLabel->isHidden()) {
        const double ah = measure(*p_.approvalLabel, P);
        p_.approvalLabel->setFrame({0, y + 6, P, ah});
        p_.approvalButton->setFrame({2, y + 6 + ah + 6, std::max(P - 2, 0.0), bh});
        y = p_.approvalButton->frame().maxY();
    }

    p_.firstDivider->setFrame({0, y + g, P, 1});
    const double t = y + 2 * g + 1;
    const double shortcutHeight = measure(*p_.shortcutLabel, slw);
    p_.shortcutLabel->setFrame({0, t + (srh - shortcutHeight) / 2, slw, shortcutHeight});
    p_.recorder->setFrame({slw + 8, t + (srh - rh) / 2, rw, rh});
    p_.clearShortcutButton->setFrame({p_.recorder->frame().maxX() + 6, p_.recorder->frame().minY(), cb, rh});
    y = t + srh;

    if (!onboarding_) {
        p_.secondDivider->setFrame({0, y + g, P, 1});
        const double t2 = y + 2 * g + 1;
        const double gestureRow = layoutSwitchRow(*p_.gestureLabel, *p_.gestureSwitch, t2, P);
        const double permissionTop = t2 + gestureRow + 4 * k;
        p_.gesturePermissionLabel->setFrame({0, permissionTop, P, permissionHeight});
        const double afterPermission = permissionTop + permissionHeight;
        p_.thirdDivider->setFrame({0, afterPermission + g, P, 1});
        const double il = measure(*p_.initialLayoutLabel, P);
        const double labelTop = afterPermission + g + 1 + g;
        p_.initialLayoutLabel->setFrame({0, labelTop, P, il});
        const double t3 = labelTop + il + 7 * k;
        const double ow = std::max((P - 14) / 2, 0.0);
        p_.standardLayoutButton->setFrame({2, t3, ow, oh});
        p_.emptyLayoutButton->setFrame({ow + 12, t3, ow, oh});
        y = t3 + oh;
    }
    if (!p_.errorLabel->isHidden()) {
        const double eh = measure(*p_.errorLabel, P);
        p_.errorLabel->setFrame({0, y + 6, P, eh});
        y += 6 + eh;
    }

    // The half point keeps rounding from bringing up a scroller: with V = 300, y = 296.5 still
    // counts as fitting, y = 297 scrolls.
    if (!onboarding_ && V + 0.5 < y + 4) {
        p_.contentView->setFrame({0, 0, P, y + 4});
        p_.scrollView->setHasVerticalScroller(true);
        p_.scrollView->setVerticalScrollElasticity(ui::ScrollView::Elasticity::automatic);
    } else {
        p_.contentView->setFrame({0, 0, P, std::max(V, 0.0)});
        p_.scrollView->setHasVerticalScroller(false);
        p_.scrollView->setVerticalScrollElasticity(ui::ScrollView::Elasticity::none);
        // An offset left from a taller document would hide the first rows, with no scroller to
        // bring them back.
        if (p_.scrollView->documentVisibleRect().origin != graphics::Point{0, 0}) p_.scrollView->scrollToPoint({0, 0});
    }
}

void DashboardSettingsBlockView::layoutAnalyticsBody(double bh, double bt) {
    const Rect b = bounds();
    const double W = b.width(), H = b.height();
    const double cw = std::max(W - 40, 0.0);
    const double afh = measure(*p_.analyticsFooterLabel, cw);
    p_.analyticsFooterLabel->setFrame({20, H - 20 - afh, cw, afh});
    const auto buttons = {p_.analyticsBackButton, p_.analyticsDenyButton, p_.analyticsAllowButton};
    const graphics::Font font = p_.gestureLabel->font();
    std::vector<double> widths;
    // Starts with the two gaps of 6. Widths of 60, 120 and 100 make 292; with W = 400 the buttons
    // start at 88, 154 and 280 and the last ends at 380, the margin. The measuring font is the one
    // update() gives these buttons too.
    double group = 12;
    for (const auto& button : buttons) {
        widths.push_back(std::ceil(graphics::TextLine(button->title(), font).width()) + 16);
        group += widths.back();
    }
    const double y = p_.analyticsFooterLabel->frame().minY() - 8 - bh;
    double x = W - 20 - group;
    std::size_t i = 0;
    for (const auto& button : buttons) {
        button->setFrame({x, y, widths[i], bh});
        x += widths[i++] + 6;
    }
    p_.analyticsBody->setFrame({20, bt, cw, std::max(y - 8 - bt, 0.0)});
    const double bw = p_.analyticsBody->bounds().width();
    const double ih = measure(*p_.analyticsIntroLabel, bw);
    const double dh = measure(*p_.analyticsDetailsLabel, bw);
    p_.analyticsIntroLabel->setFrame({0, 0, bw, ih});
    p_.analyticsDetailsLabel->setFrame({0, ih + 12, bw, dh});
    // The link sits at the left edge: as wide as its title, not the body (a button centres it).
    const graphics::Size link = intrinsic(*p_.privacyButton);
    p_.privacyButton->setFrame({0, ih + 12 + dh + 12, std::min(std::max(link.width, 0.0), bw), std::max(link.height, 22.0)});
}

void DashboardSettingsBlockView::layoutGestureBody() {
    // Outside onboarding these controls are launch page rows that layoutLaunchRows() has just
    // placed; going on would overwrite their frames.
    if (!onboarding_) return;
    const Rect body = p_.gestureBody->bounds();
    const double bw = body.width(), bh = body.height();
    const double row = layoutSwitchRow(*p_.gestureLabel, *p_.gestureSwitch, 0, bw);
    const bool permission = !p_.gesturePermissionGroup->isHidden();
    const double pt = permission ? measure(*p_.gesturePermissionTitleLabel, bw) : 0;
    const double pd = permission ? measure(*p_.gesturePermissionDetailLabel, bw) : 0;
    // A hidden permission group takes no room.
    const double gh = permission ? pt + 6 + pd : 0;
    // The free height keeps 36 for three gaps, then feeds the illustration up to 176, and the rest
    // goes back to gaps of at most 32. m = 150 gives 114 and gaps of 12; m = 272 gives 176 and 32;
    // up to 36 there is no illustration.
    double m = bh - row - gh;
    double ih = 0;
    if (m < 0) m = 0;
    else ih = m >= 36 ? std::min(m - 36, 176.0) : 0;
    const double u = std::min((m - ih) / 3, 32.0);
    p_.gestureIllustration->setFrame({0, row + u, bw, ih});
    p_.gesturePermissionGroup->setFrame({0, p_.gestureIllustration->frame().maxY() + u, bw, gh});
    p_.gesturePermissionTitleLabel->setFrame({0, 0, bw, pt});
    p_.gesturePermissionDetailLabel->setFrame({0, pt + 6, bw, pd});
}

void DashboardSettingsBlockView::layoutInitialLayoutBody() {
    if (!onboarding_) return;
    const Rect body = p_.layoutBody->bounds();
    const double bw = body.width(), bh = body.height();
    const double il = measure(*p_.layoutIntroLabel, bw);
    p_.layoutIntroLabel->setFrame({0, 0, bw, il});
    const double r = bh - il;
    // The gap is 4% of the remaining height, within 5 to 12, and the two buttons share the rest,
    // within 64 to 104 each. r = 200 gives q = 8 and (200 - 24) / 2 = 88; r = 300 gives 12 and
    // 104.
    const double q = (r >= 0 && 0.04 * r >= 5) ? std::min(0.04 * r, 12.0) : 5;
    const double oh = std::max(std::min((std::max(r, 0.0) - 3 * q) / 2, 104.0), 64.0);
    p_.standardLayoutButton->setFrame({2, il + q, std::max(bw - 4, 0.0), oh});
    p_.emptyLayoutButton->setFrame({2, p_.standardLayoutButton->frame().maxY() + q, std::max(bw - 4, 0.0), oh});
}

}  // namespace vintrel
