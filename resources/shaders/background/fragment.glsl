#version 410 core

// Soft lavender backdrop crossed by slow, drifting waves of thin lines. The
// geometry shader hands each line only the thin strip around its wave; the
// rest of the box is the gradient alone.
in vec2 gCoords;
flat in int gLine; // the line whose strip this is; -1 in the gradient

uniform float uTime;      // seconds since the background was created
uniform float uRandFloat; // shifts the pattern (0 for now)

out vec4 outColor;

float Line(float parDistance, float parWidth)
{
	return 1.0 - smoothstep(0.0, parWidth, abs(parDistance));
}

void main()
{
	vec2 p = gCoords;
	vec3 top = vec3(0.70, 0.70, 1.00);
	vec3 bottom = vec3(0.56, 0.58, 0.95);
	vec3 color = mix(top, bottom, clamp(p.y / 0.9, 0.0, 1.0));

	if (gLine >= 0)
	{
		float fi = float(gLine);
		float speed = 0.05 + 0.015 * fi;
		float phase = uTime * speed + fi * 1.7 + uRandFloat;
		float height = 0.12 + 0.11 * fi;
		float wave = height + 0.035 * sin(p.x * (2.5 + 0.4 * fi) + phase * 6.2831);
		float line = Line(p.y - wave, 0.0025) * (0.35 - 0.03 * fi);
		color = mix(color, vec3(1.0), clamp(line, 0.0, 1.0));
	}
	outColor = vec4(color, 1.0);
}
