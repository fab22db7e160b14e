#version 410 core

// Turns each line (corner, size) into a filled rectangle moved down by
// uVerticalOffset pixels and cut to the view's rows uVerticalLimits (window
// pixels whose centres lie between them, edges included): a rectangle, or
// the part of it, outside the view is not drawn at all, so no pixel outside
// the view is shaded and none inside is tested. The colours
// are the same over the whole rectangle, so they are worked out here, once.
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;

in vec2 gValue[];
in vec4 gColor[];

// The frame that the UI draws into, in window pixels.
uniform vec2 uFramePosition;
uniform vec2 uFrameSize;
// Pixels, positive downwards.
uniform float uVerticalOffset;
// (top, bottom) of the view in window pixels.
uniform vec2 uVerticalLimits;
uniform float uTransparency;

// Pixel position inside the whole rectangle (before the cut), and its size.
out vec2 vLocal;
flat out vec2 vSize;
// The fill, the one-pixel edge's colour (the fill tinted towards the edge
// colour by its alpha; the fill itself when the rectangle is too small for
// an edge), and the alpha of both.
flat out vec3 vFill;
flat out vec3 vEdge;
flat out float vAlpha;

void Corner(float parX, float parY, vec2 parTopLeft)
{
	vec2 relative = (vec2(parX, parY) - uFramePosition) / uFrameSize;
	gl_Position = vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
	vLocal = vec2(parX, parY) - parTopLeft;
	EmitVertex();
}

void main()
{
	vec2 topLeft = gValue[0] + vec2(0.0, uVerticalOffset);
	vec2 size = gValue[1];
	// The rows whose centres lie within the limits, edges included, as cut
	// lines between rows: no pixel centre falls on them.
	vec2 limits = uVerticalLimits - vec2(uFramePosition.y);
	float first = uFramePosition.y + ceil(limits.x - 0.5);
	float end = uFramePosition.y + floor(limits.y + 0.5);
	float top = max(topLeft.y, first);
	float bottom = min(topLeft.y + size.y, end);
	if (bottom < top)
		return;
	vec4 fill = gColor[0];
	vec4 edge = gColor[1];
	bool hasEdge = size.x > 2.0 && size.y > 2.0;
	vSize = size;
	vFill = fill.rgb;
	vEdge = hasEdge ? mix(fill.rgb, edge.rgb, edge.a) : fill.rgb;
	vAlpha = fill.a * uTransparency;
	float left = topLeft.x;
	float right = topLeft.x + size.x;
	Corner(left, top, topLeft);
	Corner(right, top, topLeft);
	Corner(left, bottom, topLeft);
	Corner(right, bottom, topLeft);
	EndPrimitive();
}
