#version 410 core

// A disc with a soft rim.
in vec2 fCoords;
flat in vec4 fColor;

uniform float uTransparency;

out vec4 outColor;

void main()
{
	float distance = length(fCoords);
	if (distance > 1.0)
		discard;
	float rim = 1.0 - smoothstep(0.8, 1.0, distance);
	outColor = vec4(fColor.rgb, fColor.a * rim * uTransparency);
}
