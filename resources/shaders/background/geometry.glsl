#version 410 core

// Spreads the point over its box as horizontal bands, drawn one per
// invocation from the top down: the gradient above line 0, line 0's strip,
// the gradient between lines 0 and 1, ..., line 6's strip, the gradient below
// it. Only the strips run the lines' costly shading; they follow their waves
// closely, so most of the box is plain gradient. Neighbouring bands build
// their shared edge from the same values, so the bands tile the box without
// a gap or an overlap.
layout(points, invocations = 15) in;
layout(triangle_strip, max_vertices = 130) out;

in vec4 vBox[];

// The UI space in UI units (2560 x 1440).
uniform vec2 uFrameSize;
uniform float uTime;      // seconds since the background was created
uniform float uRandFloat; // shifts the pattern (0 for now)

out vec2 gCoords;  // position in the UI space, in units of 1600 UI units
flat out int gLine; // the line whose strip this is; -1 in the gradient

// As the fragment shader draws them: 7 waves, each 0.035 high around its
// height, and 0.0025 thick on either side.
const int kLines = 7;
const int kSegments = 64;
// A strip reaches this far above and below its wave: the line's thickness
// plus the gap between the wave and its segments (under 0.0001 here).
const float kHalfStrip = 0.003;

float Wave(int parLine, float parX)
{
	float fi = float(parLine);
	float speed = 0.05 + 0.015 * fi;
	float phase = uTime * speed + fi * 1.7 + uRandFloat;
	float height = 0.12 + 0.11 * fi;
	return height + 0.035 * sin(parX * (2.5 + 0.4 * fi) + phase * 6.2831);
}

// Edge parEdge (0 to 2 * kLines + 1, from the top) at parX: the box's top,
// then each line's upper and lower border, then the box's bottom.
float Edge(int parEdge, float parX, vec4 parBox)
{
	float y;
	if (parEdge == 0)
		y = parBox.y;
	else if (parEdge == 2 * kLines + 1)
		y = parBox.w;
	else
	{
		int line = (parEdge - 1) / 2;
		y = Wave(line, parX) + (parEdge % 2 == 1 ? -kHalfStrip : kHalfStrip);
	}
	return clamp(y, parBox.y, parBox.w);
}

vec4 ToClip(vec2 parPoint)
{
	vec2 frame = uFrameSize / 1600.0;
	vec2 relative = parPoint / frame;
	return vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
}

void main()
{
	vec4 box = vBox[0];
	// Invocation n draws the band between edges n and n + 1; odd bands are
	// the lines' strips.
	int band = gl_InvocationID;
	int line = band % 2 == 1 ? (band - 1) / 2 : -1;
	for (int k = 0; k <= kSegments; ++k)
	{
		float x = mix(box.x, box.z, float(k) / float(kSegments));
		vec2 top = vec2(x, Edge(band, x, box));
		vec2 bottom = vec2(x, Edge(band + 1, x, box));
		gCoords = top;
		gLine = line;
		gl_Position = ToClip(top);
		EmitVertex();
		gCoords = bottom;
		gLine = line;
		gl_Position = ToClip(bottom);
		EmitVertex();
	}
	EndPrimitive();
}
