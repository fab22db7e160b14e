#version 410 core

// Each key's point becomes its rectangle, with the key's colours worked out
// once: pressed or not, its seam, and its band's flash, which fades over
// uNoteDurationInSec from the strike.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec4 gPosition[];
in vec4 gBlackPosition[];
in vec3 gColor[];
in vec4 gPressedColor[];

// The frame that the UI draws into, in window pixels.
uniform vec2 uFramePosition;
uniform vec2 uFrameSize;
uniform float uTime;              // microseconds of the keyboard's timer
uniform float uNoteDurationInSec;

out vec2 fLocal; // pixels from the key's top-left corner
flat out vec4 fBlackPosition;
flat out vec3 fColor;     // the key's colour now
flat out vec3 fSeamColor; // on the seam: darker on a white key
flat out float fBandTop;  // pixels from the top where the band starts
flat out float fFlash;    // how far the band is lightened towards white

const float BandHeight = 0.08;

vec3 color;
vec3 seamColor;
float bandTop;
float flash;

void Corner(vec2 parOffset)
{
	vec2 pixel = gPosition[0].xy + parOffset;
	vec2 relative = (pixel - uFramePosition) / uFrameSize;
	gl_Position = vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
	fLocal = parOffset;
	fBlackPosition = gBlackPosition[0];
	fColor = color;
	fSeamColor = seamColor;
	fBandTop = bandTop;
	fFlash = flash;
	EmitVertex();
}

void main()
{
	vec2 size = gPosition[0].zw;
	vec4 pressedColor = gPressedColor[0];
	bool pressed = dot(pressedColor.rgb, vec3(1.0)) > 0.0;
	bool white = dot(gColor[0], vec3(1.0)) > 0.0;
	color = pressed ? pressedColor.rgb : gColor[0];
	seamColor = white ? color * 0.55 : color;
	// Only a pressed key has a band; the others never reach it.
	bandTop = pressed ? size.y * (1.0 - BandHeight) : 1.0e30;
	float seconds = max(uTime - pressedColor.a, 0.0) / 1000000.0;
	flash = pressed ? 0.5 * clamp(1.0 - seconds / max(uNoteDurationInSec, 0.001), 0.0, 1.0) : 0.0;
	Corner(vec2(0.0, 0.0));
	Corner(vec2(size.x, 0.0));
	Corner(vec2(0.0, size.y));
	Corner(size);
	EndPrimitive();
}
