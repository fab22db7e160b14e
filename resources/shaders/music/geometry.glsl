#version 410 core

// Turns each line (corner, size) into a filled rectangle moved down by
// uVerticalOffset pixels.
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;

in vec2 gValue[];
in vec4 gColor[];

// The frame that the UI draws into, in window pixels.
uniform vec2 uFramePosition;
uniform vec2 uFrameSize;
// Pixels, positive downwards.
uniform float uVerticalOffset;

out vec4 vColor;
out vec4 vEdgeColor;
// Pixel position inside the rectangle, and the rectangle's size.
out vec2 vLocal;
flat out vec2 vSize;
// Window pixel (y down), for the clipping to the view.
out vec2 vPixel;

void Corner(vec2 parCorner, vec2 parLocal)
{
	vec2 relative = (parCorner - uFramePosition) / uFrameSize;
	gl_Position = vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
	vColor = gColor[0];
	vEdgeColor = gColor[1];
	vLocal = parLocal;
	vSize = gValue[1];
	vPixel = parCorner;
	EmitVertex();
}

void main()
{
	vec2 topLeft = gValue[0] + vec2(0.0, uVerticalOffset);
	vec2 size = gValue[1];
	Corner(topLeft, vec2(0.0, 0.0));
	Corner(topLeft + vec2(size.x, 0.0), vec2(size.x, 0.0));
	Corner(topLeft + vec2(0.0, size.y), vec2(0.0, size.y));
	Corner(topLeft + size, size);
	EndPrimitive();
}
