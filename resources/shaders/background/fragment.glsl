#version 410 core

// Soft lavender backdrop crossed by slow, drifting waves of thin lines. The
// geometry shader covers the box with the gradient alone, then hands each
// line a thin strip along its wave, with the wave's height.
in float gY;
in float gWave;
flat in int gLine; // the line whose strip this is; -1 for the gradient alone

out vec4 outColor;

float Line(float parDistance, float parWidth)
{
	return 1.0 - smoothstep(0.0, parWidth, abs(parDistance));
}

void main()
{
	vec3 top = vec3(0.70, 0.70, 1.00);
	vec3 bottom = vec3(0.56, 0.58, 0.95);
	vec3 color = mix(top, bottom, clamp(gY / 0.9, 0.0, 1.0));
	float lines = 0.0;
	if (gLine >= 0)
		lines = Line(gY - gWave, 0.0025) * (0.35 - 0.03 * float(gLine));
	color = mix(color, vec3(1.0), clamp(lines, 0.0, 1.0));
	outColor = vec4(color, 1.0);
}
