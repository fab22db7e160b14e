#version 410 core

// Each circle rises from its key at uSpeed UI units a second and fades from
// its release at uAlphaSpeed of its opacity a tenth of a second.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec2 gPosition[];
in vec4 gColor[];
in vec2 gTime[];
in float gSize[];

uniform vec2 uFramePosition; // UI units
uniform vec2 uFrameSize;
uniform float uTime;         // microseconds
uniform float uSpeed;
uniform float uAlphaSpeed;

out vec2 fCoords; // -1 to 1 across the circle
flat out vec4 fColor;

void Corner(vec2 parCenter, float parRadius, vec2 parCoords)
{
	vec2 relative = (parCenter + parCoords * parRadius - uFramePosition) / uFrameSize;
	gl_Position = vec4(relative.x * 2.0 - 1.0, 1.0 - relative.y * 2.0, 0.0, 1.0);
	fCoords = parCoords;
	EmitVertex();
}

void main()
{
	float age = max(uTime - gTime[0].x, 0.0) / 1000000.0;
	float released = gTime[0].y > 0.0 ? max(uTime - gTime[0].y, 0.0) / 1000000.0 : 0.0;
	float alpha = gColor[0].a * clamp(1.0 - released * 10.0 * uAlphaSpeed, 0.0, 1.0);
	if (alpha <= 0.0)
		return;
	fColor = vec4(gColor[0].rgb, alpha);
	vec2 center = gPosition[0] - vec2(0.0, age * uSpeed);
	float radius = gSize[0] * 0.5;
	Corner(center, radius, vec2(-1.0, -1.0));
	Corner(center, radius, vec2(1.0, -1.0));
	Corner(center, radius, vec2(-1.0, 1.0));
	Corner(center, radius, vec2(1.0, 1.0));
	EndPrimitive();
}
