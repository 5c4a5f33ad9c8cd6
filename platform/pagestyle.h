/*
 * Supplies the lowest layer of the HTML view's styling as one CSS text held in a constant. Being
 * inline, the constant is a single object however many sources include the header. The order of
 * rules matters: where two of equal specificity set the same property, the later one wins.
 */
#pragma once
// The HTML view's own style sheet: how each element looks before a page's style sheets say
// otherwise (the look every browser gives plain HTML), for the elements static pages use.

namespace platform {

// Vertical margins in em follow the element's own font size: with 16px text around it, h1 is 32px
// and its 0.67em margin 21.44px. Nested lists rely on specificity: a ul two lists deep matches "ul
// ul" over plain "ul" and gets circles, three deep squares, while an ol stays decimal at any
// depth. Cells inherit vertical-align through tr from the row group, so "middle" is set only
// there. The text must never contain the raw string's closing sequence.
inline constexpr const char* DefaultPageStyle = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5,
h6, noframes, ol, p, ul, center, dir, hr, menu, pre, article, aside, figure, figcaption, footer,
header, hgroup, main, nav, section, details, summary { display: block; }
head, script, style, title, meta, link, base, noscript, template, object, embed, iframe, applet,
param { display: none; }
html { font-family: sans-serif; color: black; }
body { margin: 8px; }
p, blockquote, dl, figure, ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; margin: 1em 0; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
center { text-align: center; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ul ul, ul ol ul, ol ol ul { list-style-type: square; }
li { display: list-item; }
hr { border: 1px inset gray; margin: 0.5em auto; color: gray; height: 0; }
a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
br { display: block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
)CSS";

}  // namespace platform
