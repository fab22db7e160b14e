#version 410 core

// Each key's point becomes its rectangle.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec4 gPosition[];
in vec4 gBlackPosition[];
in vec3 gColor[];
in vec4 gPressedColor[];

// The frame that the UI draws into, in window pixels.
uniform vec2 uFramePosition;
uniform vec2 uFrameSize;

out vec2 fLocal; // pixels from the key's top-left corner
flat out vec2 fSize;
flat out vec4 fBlackPosition;
flat out vec3 fColor;
flat out vec4 fPressedColor;

void Corner(vec2 parOffset)
{
	vec2 pixel = gPosition[0].xy + parOffset;
	vec2 relative = (pixel - uFramePosition) / uFrameSize;
	gl_Position = vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
	fLocal = parOffset;
	fSize = gPosition[0].zw;
	fBlackPosition = gBlackPosition[0];
	fColor = gColor[0];
	fPressedColor = gPressedColor[0];
	EmitVertex();
}

void main()
{
	vec2 size = gPosition[0].zw;
	Corner(vec2(0.0, 0.0));
	Corner(vec2(size.x, 0.0));
	Corner(vec2(0.0, size.y));
	Corner(size);
	EndPrimitive();
}
