#version 410 core

// Fill colour inside, a border of uBorderSize pixels along the inner edge of
// the box, everything faded by uTransparency.
in vec4 vColor;
in vec2 vCoords;

uniform float uTransparency;
uniform uint uBorderSize;
uniform vec4 uBorderColor;
// Size of the box in pixels.
uniform vec2 uSize;

out vec4 outColor;

void main()
{
	float border = float(uBorderSize);
	bool inBorder = vCoords.x < border || vCoords.y < border
	             || vCoords.x > uSize.x - border || vCoords.y > uSize.y - border;
	vec4 color = inBorder ? uBorderColor : vColor;
	outColor = vec4(color.rgb, color.a * uTransparency);
}
