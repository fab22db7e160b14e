#version 410 core

// Spreads the point over its box: invocation 0 draws the whole box as one
// quad, where the fragment shader draws the gradient alone; invocation n (1
// to 7) then draws line n - 1 over it, as a thin strip that follows the
// wave. The strip carries the wave's height at each of its vertices, so the
// fragment shader draws the line without working out the wave again: only
// the strips' pixels pay for the lines, and the one large quad is the
// cheapest way to fill the rest. Invocations draw in order, so the strips
// land on the quad.
layout(points, invocations = 8) in;
layout(triangle_strip, max_vertices = 130) out;

in vec4 vBox[];

// The UI space in UI units (2560 x 1440).
uniform vec2 uFrameSize;
uniform float uTime;      // seconds since the background was created
uniform float uRandFloat; // shifts the pattern (0 for now)

out float gY;       // height in the UI space, in units of 1600 UI units
out float gWave;    // the wave's height there; the strip's own line only
flat out int gLine; // the line whose strip this is; -1 in the quad

// As the fragment shader draws them: 7 waves, each 0.035 high around its
// height, lit up to 0.0025 on either side. Between two of the strip's
// vertices the wave is taken as straight: it strays by at most its
// curvature times the segment's width squared over 8, under 0.07 pixels at
// 1600 pixels across.
const int kSegments = 64;
const float kAmplitude = 0.035;
const float kThickness = 0.0025;

float Frequency(int parLine)
{
	return 2.5 + 0.4 * float(parLine);
}

float Wave(int parLine, float parX)
{
	float fi = float(parLine);
	float speed = 0.05 + 0.015 * fi;
	float phase = uTime * speed + fi * 1.7 + uRandFloat;
	float height = 0.12 + 0.11 * fi;
	return height + kAmplitude * sin(parX * Frequency(parLine) + phase * 6.2831);
}

vec4 ToClip(vec2 parPoint)
{
	vec2 frame = uFrameSize / 1600.0;
	vec2 relative = parPoint / frame;
	return vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
}

void Emit(vec2 parPoint, float parWave, int parLine)
{
	gY = parPoint.y;
	gWave = parWave;
	gLine = parLine;
	gl_Position = ToClip(parPoint);
	EmitVertex();
}

void main()
{
	vec4 box = vBox[0];
	if (gl_InvocationID == 0)
	{
		Emit(box.xy, 0.0, -1);
		Emit(vec2(box.z, box.y), 0.0, -1);
		Emit(vec2(box.x, box.w), 0.0, -1);
		Emit(box.zw, 0.0, -1);
		EndPrimitive();
		return;
	}
	int line = gl_InvocationID - 1;
	float step = (box.z - box.x) / float(kSegments);
	float frequency = Frequency(line);
	// The strip reaches past the lit part by the straight segments' stray
	// and a pixel more.
	float reach = kThickness + kAmplitude * frequency * frequency * step * step / 8.0 + 0.001;
	for (int k = 0; k <= kSegments; ++k)
	{
		float x = k == kSegments ? box.z : box.x + step * float(k);
		float wave = Wave(line, x);
		Emit(vec2(x, clamp(wave - reach, box.y, box.w)), wave, line);
		Emit(vec2(x, clamp(wave + reach, box.y, box.w)), wave, line);
	}
	EndPrimitive();
}
